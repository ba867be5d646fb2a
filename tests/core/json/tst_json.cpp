#include "json.h"

#include <QtTest>

class TestJson : public QObject {
    Q_OBJECT
private slots:
    void smoke() { QCOMPARE(json::serialize(json::parse("{\"a\":7}")), QByteArray("{\"a\":7}")); }
};

QTEST_MAIN(TestJson)
#include "tst_json.moc"
