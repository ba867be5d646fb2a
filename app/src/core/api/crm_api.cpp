#include "crm_api.h"

#include <QNetworkAccessManager>

CrmApi::CrmApi(const QString &baseUrl, QObject *parent)
    : QObject(parent)
    , m_baseUrl(baseUrl.endsWith(u'/') ? baseUrl.chopped(1) : baseUrl)
    , m_http(new QNetworkAccessManager(this))
{}
