/*
 * Checks AuthPageState and emailFieldMessage through direct calls, with no server behind them.
 * Where a slot has a `_data` partner, Qt Test runs it once per table row, and QFETCH reads the
 * columns by name. Each slot or row builds its own state, so nothing carries over from one to the
 * next.
 */
#include "features/auth/auth_page_state.h"
#include "features/auth/email_rule.h"

#include <QtTest>

// The form rules of the sign-in page, without a window: which message each field shows in
// each mode, and the display name taken from an e-mail.
class TestAuthState : public QObject {
    Q_OBJECT

private slots:
    void validation_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QStringList>("messages"); // name, e-mail, password, confirmation

        // The mode travels through the table as an int; validation() casts it back to the enum.
        const int login = AuthPageState::Login;
        const int registration = AuthPageState::Registration;
        const QString email = QStringLiteral("Укажите корректный email");
        const QString enterPassword = QStringLiteral("Введите пароль");
        const QString shortPassword = QStringLiteral("Пароль должен содержать минимум 8 символов");
        const QString mismatch = QStringLiteral("Пароли не совпадают");
        const QString name = QStringLiteral("Укажите ваше имя");

        QTest::newRow("login, all empty") << login << ""
                                          << ""
                                          << ""
                                          << "" << QStringList{"", email, enterPassword, ""};
        // "a@b" passes without a dot in the domain, and the one-letter password shows that login
        // sets no minimum length.
        QTest::newRow("login, valid") << login << ""
                                      << "a@b"
                                      << "x"
                                      << "" << QStringList{"", "", "", ""};
        // In registration the same input would fail on the empty name, the six-character password
        // and the differing confirmation.
        QTest::newRow("login ignores name and confirmation") << login << ""
                                                             << "anna@example.ru"
                                                             << "secret"
                                                             << "other" << QStringList{"", "", "", ""};
        // The password is not trimmed before the check for emptiness.
        QTest::newRow("login, a password of spaces is not empty") << login << ""
                                                                  << "a@b"
                                                                  << "   "
                                                                  << "" << QStringList{"", "", "", ""};
        // The missing @ is what fails here, not the spaces: sharedEmailRule() passes " x@y " with
        // spaces on both sides.
        QTest::newRow("e-mail without @, spaces around") << login << ""
                                                         << "  anna.example.ru "
                                                         << "x"
                                                         << "" << QStringList{"", email, "", ""};
        // The rule asks only for an @, not for text on either side of it.
        QTest::newRow("e-mail that is only @") << login << ""
                                               << "@"
                                               << "x"
                                               << "" << QStringList{"", "", "", ""};
        // An empty password gets the length message here, not the login one. The confirmation
        // shows nothing because two empty texts are equal.
        QTest::newRow("registration, all empty") << registration << ""
                                                 << ""
                                                 << ""
                                                 << "" << QStringList{name, email, shortPassword, ""};
        // Both limits are met exactly: two letters in the name and eight characters in the
        // password.
        QTest::newRow("registration, valid") << registration << "Ян"
                                             << "jan@example.ru"
                                             << "12345678"
                                             << "12345678" << QStringList{"", "", "", ""};
        // The name is trimmed before it is measured: five characters shrink to one, which is below
        // the minimum of two.
        QTest::newRow("registration, name of one letter in spaces")
            << registration << "  Я  "
            << "a@b"
            << "12345678"
            << "12345678" << QStringList{name, "", "", ""};
        // One character below the limit. The confirmation matches, so only the password field
        // complains.
        QTest::newRow("registration, seven characters")
            << registration << "Анна"
            << "a@b"
            << "1234567"
            << "1234567" << QStringList{"", "", shortPassword, ""};
        QTest::newRow("registration, eight spaces pass") << registration << "Анна"
                                                         << "a@b"
                                                         << "        "
                                                         << "        " << QStringList{"", "", "", ""};
        // The confirmation is compared exactly as typed, so nine characters against eight is a
        // mismatch even though only a space differs.
        QTest::newRow("registration, confirmation with a trailing space")
            << registration << "Анна"
            << "a@b"
            << "12345678"
            << "12345678 " << QStringList{"", "", "", mismatch};
        // The checks don't stop at the first failure: four characters are too few, and "12345"
        // still gets its own mismatch message.
        QTest::newRow("registration, short password and different confirmation")
            << registration << "Анна"
            << "a@b"
            << "1234"
            << "12345" << QStringList{"", "", shortPassword, mismatch};
    }

    void validation()
    {
        QFETCH(int, mode);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QStringList, messages);

        AuthPageState state;
        state.setMode(AuthPageState::AuthMode(mode));
        state.setName(name);
        state.setEmail(email);
        state.setPassword(password);
        state.setConfirmation(confirmation);
        const bool passed = state.validate();
        // Comparing all four messages at once also catches one that lands on the wrong field.
        QCOMPARE(QStringList({state.nameError(), state.emailError(), state.passwordError(),
                              state.confirmationError()}),
                 messages);
        // The joined text is empty only when the row expects no message at all, so validate() must
        // return true for exactly those rows.
        QCOMPARE(passed, messages.join(QString()).isEmpty());
    }

    void invalidSubmitSendsNothingAndStaysIdle()
    {
        // No API at all: a submit that fails validation must not reach for one.
        AuthPageState state;
        // The spy must exist before submit(), since it counts only signals emitted after it was
        // made.
        QSignalSpy signedIn(&state, &AuthPageState::signedIn);
        state.submit();
        QVERIFY(!state.busy());
        // This is the login wording, so the check also relies on a fresh state starting in Login
        // mode.
        QCOMPARE(state.passwordError(), QStringLiteral("Введите пароль"));
        QCOMPARE(signedIn.count(), 0);
    }

    void modeSwitchKeepsTextsAndClearsMessages()
    {
        AuthPageState state;
        state.setMode(AuthPageState::Registration);
        state.setName(QStringLiteral("Анна"));
        state.setConfirmation(QStringLiteral("секрет"));
        // The empty e-mail and password fail here, which puts messages in place for the mode
        // switch to clear.
        QVERIFY(!state.validate());
        state.setMode(AuthPageState::Login);
        QCOMPARE(state.passwordError(), QString());
        QCOMPARE(state.emailError(), QString());
        state.setMode(AuthPageState::Registration);
        // The name and confirmation have to survive the trip through Login, where validation
        // ignores them.
        QCOMPARE(state.name(), QStringLiteral("Анна"));
        QCOMPARE(state.confirmation(), QStringLiteral("секрет"));
    }

    void sharedEmailRule()
    {
        QCOMPARE(emailFieldMessage(QStringLiteral("no at sign")), QStringLiteral("Укажите корректный email"));
        QCOMPARE(emailFieldMessage(QStringLiteral(" x@y ")), QString());
    }

    void nameFromEmail_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("name");
        QTest::newRow("two lower-case words joined by a dot") << "ivan.petrov@example.ru"
                                                              << "Ivan.petrov";
        // Trimming leaves nothing of the local part, so the fallback name is used, as for an empty
        // e-mail.
        QTest::newRow("local part of spaces") << "   @example.ru"
                                              << "Пользователь";
        QTest::newRow("empty") << ""
                               << "Пользователь";
        QTest::newRow("no @: the whole text") << "  anna  "
                                              << "Anna";
        // Cutting at the last @ would give "A@b" instead.
        QTest::newRow("only the first @ counts") << "a@b@c"
                                                 << "A";
        // Only the outer spaces go; the two between the words remain.
        QTest::newRow("spaces inside the local part stay") << " anna  maria @x"
                                                           << "Anna  maria";
        QTest::newRow("Cyrillic") << "юлия@пример.рф"
                                  << "Юлия";
        // Only the first character is changed. Lower-casing the rest would give "Maria".
        QTest::newRow("rest unchanged") << "mARIA@x"
                                        << "MARIA";
        QTest::newRow("a digit first") << "1anna@x"
                                       << "1anna";
        // U+10428 takes two UTF-16 units in a QString. Upper-casing the first unit alone would
        // change nothing, so the conversion has to work on the whole code point to reach U+10400.
        QTest::newRow("a character outside the basic plane")
            << QStringLiteral("\U00010428bc@x") << QStringLiteral("\U00010400bc");
    }

    void nameFromEmail()
    {
        QFETCH(QString, email);
        QFETCH(QString, name);
        QCOMPARE(AuthPageState::nameFromEmail(email), name);
    }
};

// No test here needs a window, so the run does without a GUI application and a display.
QTEST_GUILESS_MAIN(TestAuthState)
#include "tst_auth_state.moc"
