// Invitations against the real program: signing up with an invited address founds an
// organisation of one's own (the invitation captures nobody), only the one-time link joins the
// inviting team, an existing account is never moved, and the invitation endpoint tells an
// organisation nothing about addresses outside it.

#include "server_process.h"
#include "test_client.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString password = u"invited password 1"_s;

QString organisationOf(TestClient &client)
{
    return client.get(u"/api/team"_s).object().get(u"organization").toObject().get(u"id").toString();
}

Reply invite(TestClient &inviter, const QString &email, const char *role = "cashier")
{
    return inviter.send("POST", u"/api/team/invitations"_s, json::Object{{u"email", email}, {u"role", role}});
}

QStringList memberEmails(TestClient &client)
{
    QStringList emails;
    for (const json::Value &member : client.get(u"/api/team"_s).object().get(u"members").toArray())
        emails.append(member.toObject().get(u"email").toString().toLower());
    return emails;
}

QStringList invitedEmails(TestClient &client)
{
    QStringList emails;
    for (const json::Value &invitation : client.get(u"/api/team"_s).object().get(u"invitations").toArray())
        emails.append(invitation.toObject().get(u"email").toString().toLower());
    emails.sort();
    return emails;
}

} // namespace

class TestServerInvitations : public QObject {
    Q_OBJECT

private slots:
    // The fault: any organisation could invite an unregistered address, and whoever signed up
    // with it next landed in the inviter's team with the offered role.
    void signingUpWithAnInvitedAddressCapturesNobody()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        TestClient attacker(server.port());
        QCOMPARE(attacker.signUp(u"attacker@example.ru"_s, u"Чужой сервис"_s, password).status, 201);
        QCOMPARE(invite(attacker, u"victim@example.ru"_s, "admin").status, 201);

        TestClient victim(server.port());
        const Reply signedUp = victim.signUp(u"Victim@example.ru"_s, u"Мастерская"_s, password);
        QCOMPARE(signedUp.status, 201);
        QCOMPARE(signedUp.object().get(u"role").toString(), u"owner"_s);
        QVERIFY(organisationOf(victim) != organisationOf(attacker));
        QCOMPARE(memberEmails(victim), QStringList{u"victim@example.ru"_s});
        QCOMPARE(memberEmails(attacker), QStringList{u"attacker@example.ru"_s});
        QCOMPARE(victim.get(u"/api/v1/workspace"_s).object().get(u"version"), json::Value(1));
        // The inviter learns nothing from it: the invitation stays as it was.
        QCOMPARE(invitedEmails(attacker), QStringList{u"victim@example.ru"_s});

        // Nor does the link, followed afterwards, move the account.
        const QString token = invitationToken(server.log(), u"victim@example.ru"_s);
        QVERIFY(!token.isEmpty());
        TestClient browser(server.port());
        const Reply page = browser.get(u"/invitation?token="_s + token);
        QCOMPARE(page.status, 409);
        QVERIFY(QString::fromUtf8(page.body).contains(u"уже зарегистрирован"_s));
        QCOMPARE(browser.acceptInvitation(token, u"Жертва"_s, u"another password 2"_s).status, 409);
        QCOMPARE(memberEmails(attacker), QStringList{u"attacker@example.ru"_s});
        TestClient again(server.port());
        QCOMPARE(again.signIn(u"victim@example.ru"_s, password).status, 200);
        QCOMPARE(again.signIn(u"victim@example.ru"_s, u"another password 2"_s).status, 401);
        QCOMPARE(organisationOf(again), organisationOf(victim));
    }

    void theLinkJoinsTheTeamOnce()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        TestClient owner(server.port());
        QCOMPARE(owner.signUp(u"owner@example.ru"_s, u"Мастерская <b>Ток</b>"_s, password).status, 201);
        QCOMPARE(invite(owner, u"Kassa@example.ru"_s, "manager").status, 201);
        const QString first = invitationToken(server.log(), u"kassa@example.ru"_s);
        // Inviting again changes the role and renews the link: the first one is spent.
        const Reply again = invite(owner, u"kassa@example.ru"_s, "cashier");
        QCOMPARE(again.status, 201);
        QCOMPARE(again.object().get(u"invitation").toObject().get(u"role").toString(), u"cashier"_s);
        const QString token = invitationToken(server.log(), u"kassa@example.ru"_s);
        QVERIFY(!first.isEmpty() && !token.isEmpty() && first != token);
        QCOMPARE(invitedEmails(owner), QStringList{u"kassa@example.ru"_s});

        TestClient browser(server.port());
        QCOMPARE(browser.get(u"/invitation?token="_s + first).status, 400);
        QCOMPARE(browser.get(u"/invitation?token="_s + QString(64, u'0')).status, 400);
        QCOMPARE(browser.get(u"/invitation?token=not-a-token"_s).status, 400);
        const Reply form = browser.get(u"/invitation?token="_s + token);
        QCOMPARE(form.status, 200);
        QVERIFY(form.contentType.startsWith("text/html"));
        const QString page = QString::fromUtf8(form.body);
        // The inviter's name reaches the page as text, never as markup.
        QVERIFY2(
            page.contains(u"«Мастерская &lt;b&gt;Ток&lt;/b&gt;» приглашает вас в команду, роль: кассир."_s),
            qPrintable(page));
        QVERIFY(!page.contains(u"<b>"_s));
        QVERIFY(page.contains(u"Email для входа: kassa@example.ru"_s)); // as last invited

        struct Refusal {
            QString name;
            QString password;
            QString confirmation;
            QString message;
        };
        const QList<Refusal> refusals{
            {u"  "_s, password, password, u"Укажите ваше имя"_s},
            {u"Кассир"_s, password, password + u'!', u"Пароли не совпадают"_s},
            {u"Кассир"_s, u"short"_s, u"short"_s, u"Пароль должен содержать не менее 8 символов"_s},
            {u"Кассир"_s, u"Password"_s, u"Password"_s, u"Пароль слишком простой"_s},
        };
        for (const Refusal &refusal : refusals) {
            const QByteArray body = "token=" + token.toLatin1() +
                                    "&name=" + QUrl::toPercentEncoding(refusal.name) +
                                    "&password=" + QUrl::toPercentEncoding(refusal.password) +
                                    "&confirmation=" + QUrl::toPercentEncoding(refusal.confirmation);
            const Reply refused =
                browser.sendRaw("POST", u"/invitation"_s, body, "application/x-www-form-urlencoded");
            QCOMPARE(refused.status, 400);
            QVERIFY2(QString::fromUtf8(refused.body).contains(refusal.message.toHtmlEscaped()),
                     qPrintable(refusal.message));
        }
        QCOMPARE(memberEmails(owner), QStringList{u"owner@example.ru"_s});

        const Reply accepted = browser.acceptInvitation(token, u" Анна Кассирова "_s, password);
        QCOMPARE(accepted.status, 200);
        QVERIFY(browser.cookie.isEmpty()); // the page signs nobody in
        QCOMPARE(browser.acceptInvitation(token, u"Второй раз"_s, password).status, 400);

        TestClient cashier(server.port());
        const Reply signedIn = cashier.signIn(u"kassa@EXAMPLE.ru"_s, password);
        QCOMPARE(signedIn.status, 200);
        QCOMPARE(signedIn.object().get(u"role").toString(), u"cashier"_s);
        QCOMPARE(signedIn.object().get(u"user").toObject().get(u"name").toString(), u"Анна Кассирова"_s);
        QCOMPARE(organisationOf(cashier), organisationOf(owner));
        QCOMPARE(memberEmails(owner), (QStringList{u"owner@example.ru"_s, u"kassa@example.ru"_s}));
        QVERIFY(invitedEmails(owner).isEmpty());
        // A member is not invited twice.
        QCOMPARE(invite(owner, u"KASSA@example.ru"_s).status, 409);

        // The log holds the links (this build's stand-in for mail) but never the password.
        QVERIFY(!server.log().contains(password));
    }

    // An address with an account elsewhere gets the same answer as one without: the endpoint
    // tells an organisation only about its own members.
    void invitationsRevealNoAccountsOutsideTheTeam()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        TestClient prober(server.port());
        QCOMPARE(prober.signUp(u"prober@example.ru"_s, u"Разведка"_s, password).status, 201);
        TestClient other(server.port());
        QCOMPARE(other.signUp(u"taken@example.ru"_s, u"Другой сервис"_s, password).status, 201);

        const Reply taken = invite(prober, u"taken@example.ru"_s);
        const Reply free = invite(prober, u"free@example.ru"_s);
        QCOMPARE(taken.status, 201);
        QCOMPARE(free.status, 201);
        const json::Object takenInvitation = taken.object().get(u"invitation").toObject();
        const json::Object freeInvitation = free.object().get(u"invitation").toObject();
        const auto keysOf = [](const json::Object &object) {
            QStringList keys;
            for (qsizetype i = 0; i < object.size(); ++i)
                keys.append(object.keyAt(i).toString());
            return keys;
        };
        QCOMPARE(keysOf(takenInvitation), keysOf(freeInvitation));
        QCOMPARE(takenInvitation.get(u"role"), freeInvitation.get(u"role"));
        QCOMPARE(invitedEmails(prober), (QStringList{u"free@example.ru"_s, u"taken@example.ru"_s}));
        // Its own members are the one thing it is told about.
        const Reply own = invite(prober, u"Prober@example.ru"_s);
        QCOMPARE(own.status, 409);
        QCOMPARE(own.message(), u"Сотрудник с таким email уже есть в команде"_s);

        // The other account stays where it is.
        QCOMPARE(memberEmails(other), QStringList{u"taken@example.ru"_s});
        QCOMPARE(memberEmails(prober), QStringList{u"prober@example.ru"_s});
    }

    void invitationsAreRateLimitedPerOrganisation()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        TestClient busy(server.port());
        QCOMPARE(busy.signUp(u"busy@example.ru"_s, u"Много приглашает"_s, password).status, 201);
        int accepted = 0;
        Reply last;
        for (; accepted < 40; ++accepted) {
            last = invite(busy, u"person%1@example.ru"_s.arg(accepted));
            if (last.status != 201)
                break;
        }
        QCOMPARE(last.status, 429);
        QCOMPARE(accepted, 30);
        QVERIFY(!last.message().isEmpty());
        QCOMPARE(invitedEmails(busy).size(), 30);
        // Another organisation invites as usual.
        TestClient calm(server.port());
        QCOMPARE(calm.signUp(u"calm@example.ru"_s, u"Спокойный"_s, password).status, 201);
        QCOMPARE(invite(calm, u"person40@example.ru"_s).status, 201);
    }
};

QTEST_GUILESS_MAIN(TestServerInvitations)
#include "tst_server_invitations.moc"
