import QtQuick
import QtTest
import Velmora

// The sign-in page against the loopback server: what it sends, what it shows for each outcome,
// its fields' messages in both modes, and its keyboard and busy behaviour.
TestCase {
    id: testCase

    name: "AuthPage"
    width: 1280
    height: 720
    visible: true
    when: windowShown

    // Generous waits: the machines that run these are often busy.
    readonly property int patience: 20000

    Component {
        id: pageComponent

        AuthPage {}
    }

    SignalSpy {
        id: signedInSpy
        signalName: "signedIn"
    }

    SignalSpy {
        id: themeSpy
        signalName: "toggleTheme"
    }

    // The theme is the app's, not one page's: every case starts light.
    function cleanup() {
        CrmTheme.isDark = false;
    }

    function init() {
        server.clearRequests();
        signedInSpy.clear();
        themeSpy.clear();
        server.reply("POST", "/api/v1/auth/sign-in", 200, "{}");
        server.reply("POST", "/api/v1/auth/sign-up", 200, "{}");
    }

    function createPage(properties) {
        const page = createTemporaryObject(pageComponent, testCase, Object.assign({
            api: server.newApi(),
            width: testCase.width,
            height: testCase.height
        }, properties || {}));
        verify(page);
        signedInSpy.target = page;
        themeSpy.target = page;
        waitForRendering(page);
        return page;
    }

    function item(root, name) {
        const found = findChild(root, name);
        verify(found, "no item " + name);
        return found;
    }

    // Types ASCII text into a field the way a user does: focus, then one key per character.
    function typeInto(field, text) {
        mouseClick(field, 20, 15);
        verify(field.activeFocus);
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i]);
    }

    function requestBody() {
        return JSON.parse(server.lastRequest().body);
    }

    // The page opens with the cursor in the e-mail field: the user types at once.
    function test_emailFieldHasTheFocusOnOpen() {
        const page = createPage();
        const email = item(page, "emailField");
        tryVerify(() => email.activeFocus, patience, "the e-mail field has no focus");
        const typed = "anna@example.ru";
        for (let i = 0; i < typed.length; ++i) {
            keyClick(typed[i]);
            verify(email.activeFocus, "the e-mail field lost the focus after " + typed[i]);
        }
        compare(page.form.email, typed);
    }

    function test_signInSendsTrimmedEmailAndPasswordAsTyped() {
        const page = createPage();
        typeInto(item(page, "emailField"), "  ivan.petrov@example.ru ");
        typeInto(item(page, "passwordField"), " secret ");
        keyClick(Qt.Key_Return);
        tryCompare(signedInSpy, "count", 1, patience);
        compare(signedInSpy.signalArguments[0][0], "ivan.petrov@example.ru");
        compare(signedInSpy.signalArguments[0][1], "Ivan.petrov");
        compare(server.lastRequest().path, "/api/v1/auth/sign-in");
        const body = requestBody();
        compare(body.email, "ivan.petrov@example.ru");
        compare(body.password, " secret ");
    }

    function test_signUpReportsTheTrimmedName() {
        const page = createPage();
        mouseClick(item(page, "modeButton:Регистрация"));
        page.form.name = "  Анна Смирнова ";
        typeInto(item(page, "emailField"), "anna@example.ru");
        typeInto(item(page, "passwordField"), "        ");
        typeInto(item(page, "confirmationField"), "        ");
        mouseClick(item(page, "submitButton"));
        tryCompare(signedInSpy, "count", 1, patience);
        compare(signedInSpy.signalArguments[0][0], "anna@example.ru");
        compare(signedInSpy.signalArguments[0][1], "Анна Смирнова");
        compare(server.lastRequest().path, "/api/v1/auth/sign-up");
        // Eight spaces are a valid password and go exactly as typed.
        compare(requestBody().password, "        ");
    }

    function test_refusal_data() {
        return [
            { tag: "server message, sign-in", mode: AuthPageState.Login, path: "/api/v1/auth/sign-in", status: 401,
              body: '{"message":"Неверный email или пароль"}', shown: "Неверный email или пароль" },
            { tag: "no message, sign-in", mode: AuthPageState.Login, path: "/api/v1/auth/sign-in", status: 500,
              body: '{}', shown: "Не удалось войти" },
            { tag: "server message, sign-up", mode: AuthPageState.Registration, path: "/api/v1/auth/sign-up",
              status: 409, body: '{"message":"Пользователь уже существует"}', shown: "Пользователь уже существует" },
            { tag: "no message, sign-up", mode: AuthPageState.Registration, path: "/api/v1/auth/sign-up",
              status: 400, body: '{}', shown: "Не удалось создать аккаунт" }
        ];
    }

    function test_refusal(data) {
        server.reply("POST", data.path, data.status, data.body);
        const page = createPage();
        page.form.setMode(data.mode);
        page.form.name = "Анна";
        page.form.email = "anna@example.ru";
        page.form.password = "password1";
        page.form.confirmation = "password1";
        const errorBox = item(page, "errorBox");
        verify(!errorBox.visible);
        mouseClick(item(page, "submitButton"));
        tryCompare(errorBox, "visible", true, patience);
        compare(item(page, "errorText").text, data.shown);
        compare(page.form.busy, false);
        verify(item(page, "submitButton").enabled);
        compare(signedInSpy.count, 0);
    }

    function test_networkFailureShowsTheErrorText() {
        const page = createPage({ api: server.unreachableApi() });
        page.form.email = "anna@example.ru";
        page.form.password = "secret";
        mouseClick(item(page, "submitButton"));
        tryCompare(page.form, "busy", false, patience);
        tryCompare(item(page, "errorBox"), "visible", true, patience);
        compare(item(page, "errorText").text, "Сервер недоступен: подключение отклонено");
        compare(signedInSpy.count, 0);
    }

    function test_fieldMessages_data() {
        return [
            { tag: "sign-in, empty", mode: AuthPageState.Login, name: "", email: "", password: "", confirmation: "",
              messages: { nameField: "", emailField: "Укажите корректный email", passwordField: "Введите пароль",
                          confirmationField: "" } },
            { tag: "sign-in, e-mail without @", mode: AuthPageState.Login, name: "", email: "anna.example.ru",
              password: "x", confirmation: "",
              messages: { nameField: "", emailField: "Укажите корректный email", passwordField: "",
                          confirmationField: "" } },
            { tag: "registration, empty", mode: AuthPageState.Registration, name: "", email: "", password: "",
              confirmation: "",
              messages: { nameField: "Укажите ваше имя", emailField: "Укажите корректный email",
                          passwordField: "Пароль должен содержать минимум 8 символов", confirmationField: "" } },
            { tag: "registration, one-letter name, mismatch", mode: AuthPageState.Registration, name: " Я ",
              email: "a@b", password: "12345678", confirmation: "12345678 ",
              messages: { nameField: "Укажите ваше имя", emailField: "", passwordField: "",
                          confirmationField: "Пароли не совпадают" } }
        ];
    }

    function test_fieldMessages(data) {
        const page = createPage();
        page.form.setMode(data.mode);
        page.form.name = data.name;
        page.form.email = data.email;
        page.form.password = data.password;
        page.form.confirmation = data.confirmation;
        // Nothing is checked while typing.
        for (const field in data.messages)
            compare(item(page, field).errorText, "", field + " before submit");
        mouseClick(item(page, "submitButton"));
        for (const field in data.messages) {
            const shown = item(page, field);
            compare(shown.visible ? shown.errorText : "", data.messages[field], field);
        }
        compare(server.requestCount(), 0);
        compare(page.form.busy, false);
    }

    function test_modeSwitchKeepsTextsAndClearsTheError() {
        server.reply("POST", "/api/v1/auth/sign-up", 409, '{"message":"Пользователь уже существует"}');
        const page = createPage();
        mouseClick(item(page, "modeButton:Регистрация"));
        compare(item(page, "authTitle").text, "Создание аккаунта");
        page.form.name = "Анна";
        typeInto(item(page, "emailField"), "anna@example.ru");
        typeInto(item(page, "passwordField"), "password1");
        typeInto(item(page, "confirmationField"), "password1");
        mouseClick(item(page, "submitButton"));
        tryCompare(item(page, "errorBox"), "visible", true, patience);

        mouseClick(item(page, "modeButton:Войти"));
        compare(item(page, "authTitle").text, "Вход в CRM");
        verify(!item(page, "errorBox").visible);
        verify(!item(page, "nameField").visible);
        verify(item(page, "forgotPasswordButton").visible);
        compare(item(page, "emailField").text, "anna@example.ru");

        mouseClick(item(page, "modeButton:Регистрация"));
        compare(item(page, "nameField").text, "Анна");
        compare(item(page, "passwordField").text, "password1");
        compare(item(page, "confirmationField").text, "password1");
    }

    function test_selectedModeButtonOnlyClearsTheError() {
        server.reply("POST", "/api/v1/auth/sign-in", 401, '{"message":"Неверный email или пароль"}');
        const page = createPage();
        page.form.email = "anna@example.ru";
        page.form.password = "secret";
        mouseClick(item(page, "submitButton"));
        tryCompare(item(page, "errorBox"), "visible", true, patience);
        mouseClick(item(page, "modeButton:Войти"));
        verify(!item(page, "errorBox").visible);
        compare(page.form.mode, AuthPageState.Login);
        compare(item(page, "emailField").text, "anna@example.ru");
    }

    function test_busyDisablesSubmitOnly() {
        server.reply("POST", "/api/v1/auth/sign-in", 200, "{}", true);
        const page = createPage();
        typeInto(item(page, "emailField"), "anna@example.ru");
        typeInto(item(page, "passwordField"), "secret");
        keyClick(Qt.Key_Return);
        verify(server.waitForRequests(1));
        const submit = item(page, "submitButton");
        tryCompare(page.form, "busy", true, patience);
        verify(!submit.enabled);
        verify(submit.busy);

        // Enter and the button do nothing more while the request runs: a second request would
        // be on its way before the first answer, which the server gives only at the end.
        keyClick(Qt.Key_Return);
        mouseClick(submit);

        // The theme and mode buttons still work.
        const themeButton = item(page, "authThemeButton");
        verify(themeButton.enabled);
        mouseClick(themeButton);
        compare(themeSpy.count, 1);
        mouseClick(item(page, "modeButton:Регистрация"));
        compare(page.form.mode, AuthPageState.Registration);
        mouseClick(item(page, "modeButton:Войти"));

        server.release();
        tryCompare(signedInSpy, "count", 1, patience);
        server.holdAgain();
        compare(server.requestCount(), 1);
    }

    function test_passwordVisibilityToggle() {
        const page = createPage();
        const field = item(page, "passwordField");
        const toggle = item(page, "passwordVisibilityButton");
        compare(field.echoMode, TextInput.Password);
        compare(toggle.iconName, "visibility");
        compare(toggle.Accessible.name, "Показать пароль");
        mouseClick(toggle);
        compare(field.echoMode, TextInput.Normal);
        compare(toggle.iconName, "visibilityOff");
        compare(toggle.Accessible.name, "Скрыть пароль");
        // The confirmation stays hidden whatever the toggle says.
        mouseClick(item(page, "modeButton:Регистрация"));
        compare(item(page, "confirmationField").echoMode, TextInput.Password);
    }

    function test_hintsFollowTheMode() {
        const page = createPage();
        const password = item(page, "passwordField");
        compare(password.placeholderText, "Ваш пароль");
        compare(password.autofillHint, "password");
        compare(item(page, "emailField").autofillHint, "email");
        mouseClick(item(page, "modeButton:Регистрация"));
        compare(password.placeholderText, "Минимум 8 символов");
        compare(password.autofillHint, "newPassword");
        compare(item(page, "nameField").placeholderText, "Александр");
        compare(item(page, "nameField").autofillHint, "name");
        compare(item(page, "confirmationField").placeholderText, "Ещё раз");
        compare(item(page, "submitButton").text, "Создать аккаунт");
    }

    function test_heroFromNineHundredWide_data() {
        return [
            { tag: "899", width: 899, hero: false },
            { tag: "900", width: 900, hero: true }
        ];
    }

    function test_heroFromNineHundredWide(data) {
        const page = createPage({ width: data.width });
        compare(item(page, "authHero").visible, data.hero);
        const panel = item(page, "authPanel");
        if (data.hero)
            compare(panel.width, data.width - Math.round(data.width * 11 / 20));
        else
            compare(panel.width, data.width);
    }

    function rectIn(target, thing) {
        const topLeft = thing.mapToItem(target, 0, 0);
        return Qt.rect(topLeft.x, topLeft.y, thing.width, thing.height);
    }

    function intersects(a, b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }

    // Nothing is clipped on the common laptop sizes: the hero's last line stays inside the hero
    // and the card never runs under the theme button, in either mode.
    function test_nothingClipped_data() {
        const rows = [];
        for (const width of [1280, 900, 800]) {
            rows.push({ tag: "sign-in at " + width + "x720", width: width, mode: AuthPageState.Login });
            rows.push({ tag: "sign-up at " + width + "x720", width: width, mode: AuthPageState.Registration });
        }
        return rows;
    }

    function test_nothingClipped(data) {
        const page = createPage({ width: data.width, height: 720 });
        page.form.setMode(data.mode);
        waitForRendering(page);
        const hero = item(page, "authHero");
        if (hero.visible) {
            const footnote = rectIn(hero, item(hero, "heroFootnote"));
            verify(footnote.y + footnote.height <= hero.height - 44,
                   "the hero's last line ends at " + (footnote.y + footnote.height) + " of " + hero.height);
        }
        const card = rectIn(page, item(page, "authCard"));
        const button = rectIn(page, item(page, "authThemeButton"));
        verify(!intersects(card, button), "the card " + JSON.stringify(card) + " runs under the theme button "
               + JSON.stringify(button));
    }

    function test_themeButtonFollowsIsDark() {
        const page = createPage();
        const button = item(page, "authThemeButton");
        compare(button.tooltip, "Включить тёмную тему");
        compare(button.iconName, "moon");
        CrmTheme.isDark = true;
        compare(button.tooltip, "Включить светлую тему");
        compare(button.iconName, "sun");
        compare(button.Accessible.name, "Включить светлую тему");
    }

    function test_tabFollowsReadingOrder_data() {
        return [
            { tag: "sign-in", mode: AuthPageState.Login,
              order: ["emailField", "passwordField", "passwordVisibilityButton", "forgotPasswordButton",
                      "submitButton", "authThemeButton"] },
            { tag: "registration", mode: AuthPageState.Registration,
              order: ["nameField", "emailField", "passwordField", "passwordVisibilityButton", "confirmationField",
                      "submitButton", "authThemeButton"] }
        ];
    }

    function test_tabFollowsReadingOrder(data) {
        const page = createPage();
        page.form.setMode(data.mode);
        item(page, "modeButton:Регистрация").forceActiveFocus();
        for (const name of data.order) {
            keyClick(Qt.Key_Tab);
            verify(item(page, name).activeFocus, name + " should have the focus");
        }
    }
}
