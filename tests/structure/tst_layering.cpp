// The app's dependencies point one way: core and domain below ui, ui below the features, a section
// of the workspace screen alone in its folder, reaching the screen only through the frame's seam.
// Every #include under app/ is resolved the way the compiler resolves it for the app library, so a
// bare name that happens to be on the include path is checked against the file it really reaches.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Paths are relative to app/src. "*" is one name, "**" any depth, "{section}" one folder name
// that the exceptions may repeat.
struct Rule {
    // The text is both what a failure prints and what appliesTheRules_data() compares against, so
    // rewording a rule means rewording it there too.
    const char *name;
    // One matching glob is enough to put the including file under the rule.
    QStringList from;
    // An include breaks the rule when its target matches one of these and nothing in allowed. An
    // allowed entry on its own grants nothing, because it is just an exception to forbidden.
    QStringList forbidden;
    QStringList allowed;
};

// The table is built on the first call and shared afterwards. brokenRules() walks it from top to
// bottom, so its order is also the order in which several broken rules for one include are
// reported.
const QList<Rule> &rules()
{
    static const QList<Rule> table = {
        {"core stays below the features, the app layer and ui",
         {"core/**"},
         {"features/**", "app/**", "ui/**"},
         {}},
        {"domain stays below the features, the app layer, ui and the server-facing core",
         {"domain/**"},
         {"features/**", "app/**", "ui/**", "core/api/**", "core/http/**", "core/updates/**",
          "core/platform/**"},
         {}},
        {"ui stays below the features and the app layer", {"ui/**"}, {"features/**", "app/**"}, {}},
        {"a section never includes another section",
         {"features/workspace/{section}/**"},
         {"features/workspace/*/**"},
         {"features/workspace/{section}/**"}},
        {"a section stays out of the app layer, the shell and sign-in",
         {"features/workspace/*/**"},
         {"app/**", "features/shell/**", "features/auth/**"},
         {}},
        {"a section reaches the frame only through its seam",
         {"features/workspace/*/**"},
         {"features/workspace/*"},
         {"features/workspace/dialog_host.h", "features/workspace/form_state.h",
          "features/workspace/workspace_change.h", "features/workspace/page_handlers.h",
          "features/workspace/dialog_field_rules.h", "features/workspace/section.h",
          "features/workspace/section_view.h", "features/workspace/workspace_session.h"}},
        {"the frame includes no section", {"features/workspace/*"}, {"features/workspace/*/**"}, {}},
        {"the shell and sign-in include no section",
         {"features/shell/**", "features/auth/**"},
         {"features/workspace/*/**"},
         {}},
    };
    return table;
}

QRegularExpression globExpression(QString glob, const QString &section = QString())
{
    // Null means that no section was captured, and that is what captured() returns for a pattern
    // without the group. Rules that don't use "{section}" therefore pass through here unchanged.
    if (!section.isNull())
        glob.replace(QStringLiteral("{section}"), section);
    QString pattern;
    for (qsizetype i = 0; i < glob.size(); ++i) {
        if (glob.mid(i, 2) == QStringLiteral("**")) {
            pattern += QStringLiteral(".*");
            ++i;
        } else if (glob.at(i) == u'*') {
            pattern += QStringLiteral("[^/]*");
        } else if (glob.mid(i, 9) == QStringLiteral("{section}")) {
            pattern += QStringLiteral("(?<section>[^/]+)");
            // "{section}" has nine characters: eight are skipped here and the loop's own increment
            // skips the ninth.
            i += 8;
        } else {
            // Escaping keeps the dot in a name such as dialog_host.h from matching any character.
            pattern += QRegularExpression::escape(glob.at(i));
        }
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

// One resolved directive. At most one of to and candidates is filled; when both are empty, the
// name reaches no file of the app and includes() drops it.
struct Include {
    QString from;           // relative to app/
    QString to;             // relative to app/; empty when it is not the app's (Qt, the standard library)
    QStringList candidates; // set instead of to when the include path order alone decides
};

// What the compiler sees for the app library: the includer's own folder (for "..." only), then
// app/ and app/src/, then every folder holding the app's sources (app_header_dirs in
// app/CMakeLists.txt, and core/json, which crm_json puts on the path).
class SourceTree {
public:
    // Lists the sources once, up front. Files added to the folder after construction are not seen,
    // so the tests write their tree first.
    explicit SourceTree(const QString &appDir)
        : m_app(QDir(appDir))
    {
        // Of the files directly in app/, these two alone are scanned. Their folder is recorded as
        // "." in m_headerDirs.
        for (const QString &name : {QStringLiteral("main.h"), QStringLiteral("main.cpp")}) {
            if (m_app.exists(name))
                m_files.append(name);
        }
        QDirIterator it(m_app.filePath(QStringLiteral("src")),
                        {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            m_files.append(m_app.relativeFilePath(it.next()));
        // The directory iterator promises no order. Sorting makes the folder order, and with it
        // the order of candidates and of reported lines, the same on every machine.
        m_files.sort();
        // Each folder that directly holds a source goes on the include path once, even when it has
        // just .cpp files. A folder with nothing but subfolders is not added, which matters for
        // names such as "orders/orders_display.h" that start from the parent.
        for (const QString &file : std::as_const(m_files)) {
            const QString dir = QFileInfo(file).path();
            if (!m_headerDirs.contains(dir))
                m_headerDirs.append(dir);
        }
    }

    const QStringList &files() const { return m_files; }

    // Reads the files anew on each call and returns the directives that reach the app, in file
    // order and then in order of appearance.
    QList<Include> includes() const
    {
        // Group 1 is the opening delimiter and group 2 the name. The multiline option lets ^ match
        // at each line start, and since just white space may stand before the #, a directive
        // behind // is not picked up.
        static const QRegularExpression directive(
            QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^>\"]+)[>\"]"),
            QRegularExpression::MultilineOption);
        QList<Include> found;
        for (const QString &file : m_files) {
            QFile source(m_app.filePath(file));
            if (!source.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(source.readAll());
            auto matches = directive.globalMatch(text);
            while (matches.hasNext()) {
                const auto match = matches.next();
                // The opening delimiter decides whether the includer's own folder is searched.
                Include include = resolve(file, match.captured(2), match.captured(1) == u'"');
                // Qt and standard library headers end with both fields empty. Leaving them out
                // spares the callers that third case.
                if (!include.to.isEmpty() || !include.candidates.isEmpty())
                    found.append(include);
            }
        }
        return found;
    }

    // Searches in three stages and stops at the first that finds a file: own folder, the two
    // roots, then the source folders. The first two give a definite answer; the last collects
    // every hit, because there the result would hang on the order of the path.
    Include resolve(const QString &from, const QString &name, bool quoted) const
    {
        Include include{from, {}, {}};
        if (quoted) {
            // From src/core/api/crm_api.h, "network_error.h" is first looked for as
            // src/core/api/network_error.h, and a hit there hides a file of the same name
            // elsewhere.
            if (const QString own = existing(QFileInfo(from).path(), name); !own.isEmpty()) {
                include.to = own;
                return include;
            }
        }
        // The "." root turns "main.h" into app/main.h, and the "src" root turns "ui/theme.h" into
        // app/src/ui/theme.h.
        for (const QString &root : {QStringLiteral("."), QStringLiteral("src")}) {
            if (const QString rooted = existing(root, name); !rooted.isEmpty()) {
                include.to = rooted;
                return include;
            }
        }
        for (const QString &dir : m_headerDirs) {
            const QString candidate = existing(dir, name);
            // Different folders can lead to one file: "../api/crm_api.h" tried from src/core/api
            // and from src/core/http is the same path once cleaned. Counting it twice would report
            // an ambiguity that isn't there.
            if (!candidate.isEmpty() && !include.candidates.contains(candidate))
                include.candidates.append(candidate);
        }
        // Taking the single candidate out also empties the list, which is how violations() tells a
        // settled include from an ambiguous one.
        if (include.candidates.size() == 1)
            include.to = include.candidates.takeFirst();
        return include;
    }

private:
    // Returns the cleaned path relative to app/, or an empty string when no regular file is there.
    QString existing(const QString &dir, const QString &name) const
    {
        // Cleaning folds "src/features/workspace/team/../section_overview.h" into
        // "src/features/workspace/section_overview.h". The globs need that plain form, or the file
        // would seem to lie in the team section.
        const QString path = QDir::cleanPath(dir + u'/' + name);
        // A path that still begins with "../" after cleaning has left app/ and is not the app's,
        // even if the file exists. The isFile() test rules out folders, so a name that is also a
        // directory is no hit.
        if (path.startsWith(QStringLiteral("../")) || !QFileInfo(m_app.filePath(path)).isFile())
            return QString();
        return path;
    }

    QDir m_app;
    QStringList m_files;
    QStringList m_headerDirs;
};

// The rules an include from one file to another breaks, by name; both relative to app/.
QStringList brokenRules(const QString &from, const QString &to)
{
    const QString prefix = QStringLiteral("src/");
    // The rules speak of app/src alone, so an include from or to main.h or main.cpp breaks none.
    if (!from.startsWith(prefix) || !to.startsWith(prefix))
        return {};
    const QString source = from.mid(prefix.size());
    const QString target = to.mid(prefix.size());
    QStringList broken;
    for (const Rule &rule : rules()) {
        for (const QString &glob : rule.from) {
            // The first pass has no section yet, so "{section}" captures it from the including
            // file: features/workspace/stock/stock_section.cpp gives "stock".
            const auto match = globExpression(glob).match(source);
            if (!match.hasMatch())
                continue;
            const QString section = match.captured(u"section");
            const auto matchesTarget = [&](const QStringList &globs) {
                return std::any_of(globs.begin(), globs.end(), [&](const QString &glob) {
                    return globExpression(glob, section).match(target).hasMatch();
                });
            };
            if (matchesTarget(rule.forbidden) && !matchesTarget(rule.allowed))
                broken.append(QString::fromUtf8(rule.name));
            // The first matching glob settles the rule, so one include cannot list the same rule
            // twice.
            break;
        }
    }
    return broken;
}

// One line for each forbidden edge, and for each include whose target the include path order
// alone decides (nothing can be said of it until it names its folder).
QStringList violations(const SourceTree &tree)
{
    QStringList lines;
    for (const Include &include : tree.includes()) {
        // An ambiguous include has no target to hold against the rules, so it is reported as it is
        // and brokenRules() is skipped.
        if (!include.candidates.isEmpty()) {
            // The format supplies "app/" for the first candidate and the separator supplies it for
            // the rest, so each path is printed in full.
            lines.append(QStringLiteral("app/%1 -> ambiguous, one of app/%2 (name the folder)")
                             .arg(include.from, include.candidates.join(QStringLiteral(", app/"))));
            continue;
        }
        for (const QString &rule : brokenRules(include.from, include.to))
            lines.append(QStringLiteral("app/%1 -> app/%2 (%3)").arg(include.from, include.to, rule));
    }
    // A file that includes the same header twice, or spells it in two ways, would otherwise repeat
    // its line.
    lines.removeDuplicates();
    return lines;
}

// A small app/ of empty files for the cases below.
void makeTree(const QTemporaryDir &dir, const QStringList &files)
{
    for (const QString &file : files) {
        const QString path = dir.filePath(file);
        // QVERIFY leaves the function with a plain return when it fails, so this helper has to
        // return void.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile out(path);
        // Opening for writing creates the file and empties an existing one. Tests therefore write
        // their directive after this call, not before.
        QVERIFY(out.open(QIODevice::WriteOnly));
    }
}

} // namespace

// The first slot checks the real sources; the others check the resolver and the rules on throwaway
// trees, so that a clean result of the first can be believed. Qt Test runs each slot once per row
// of the slot with the same name and _data.
class TestLayering : public QObject {
    Q_OBJECT

private slots:
    void appSourcesKeepTheirLayers()
    {
        // VELMORA_SOURCE_ROOT has to expand to a string literal, because it is joined to "/app" at
        // compile time.
        const SourceTree tree(QStringLiteral(VELMORA_SOURCE_ROOT "/app"));
        // A wrong root would find nothing and pass.
        QVERIFY(tree.files().contains(QStringLiteral("main.cpp")));
        // Guards the other way to pass by accident: files are found, but no directive in them is
        // recognised or resolved.
        QVERIFY(!tree.includes().isEmpty());
        const QStringList found = violations(tree);
        // One line each: the failure message alone would be cut short.
        for (const QString &line : found)
            qWarning().noquote() << line;
        QVERIFY2(found.isEmpty(), "forbidden includes, listed above");
    }

    // The files column names what exists besides the including file, which the test adds itself.
    // The directive is written as that file's entire content.
    void resolvesLikeTheCompiler_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("directive");
        QTest::addColumn<QString>("expected"); // relative to app/; "" for no app file

        // Listed in sorted order, because the ambiguous case compares this list directly with the
        // candidates.
        const QStringList twoNetworkErrors = {"src/core/api/network_error.h",
                                              "src/core/http/network_error.h"};
        // Both folders are on the include path, so without the own-folder stage this row would
        // come out ambiguous.
        QTest::newRow("own folder before any other") << twoNetworkErrors << "src/core/api/crm_api.h"
                                                     << "#include \"network_error.h\""
                                                     << "src/core/api/network_error.h";
        QTest::newRow("path from app/src")
            << QStringList{"src/features/workspace/dialog_host.h"} << "src/features/workspace/stock/stock.cpp"
            << "#include \"features/workspace/dialog_host.h\""
            << "src/features/workspace/dialog_host.h";
        QTest::newRow("path from app/") << QStringList{"main.h"} << "src/app/crm_app.cpp"
                                        << "#include \"main.h\""
                                        << "main.h";
        QTest::newRow("bare name in another source folder")
            << QStringList{"src/features/workspace/stock/stock_handlers.h"}
            << "src/features/workspace/section_builder.cpp"
            << "#include \"stock_handlers.h\""
            << "src/features/workspace/stock/stock_handlers.h";
        // dialog_host.h is not included here. It is present so that src/features/workspace
        // directly holds a source and joins the include path, from which "orders/orders_display.h"
        // is found.
        QTest::newRow("folder and name below a source folder")
            << QStringList{"src/features/workspace/dialog_host.h",
                           "src/features/workspace/orders/orders_display.h"}
            << "src/features/workspace/stock/stock.cpp"
            << "#include \"orders/orders_display.h\""
            << "src/features/workspace/orders/orders_display.h";
        QTest::newRow("relative path") << QStringList{"src/features/workspace/section_overview.h"}
                                       << "src/features/workspace/team/team.h"
                                       << "#include \"../section_overview.h\""
                                       << "src/features/workspace/section_overview.h";
        QTest::newRow("angle brackets skip the own folder")
            << QStringList{"src/ui/theme.h", "src/features/workspace/team/ui/theme.h"}
            << "src/features/workspace/team/team.h"
            << "#include <ui/theme.h>"
            << "src/ui/theme.h";
        QTest::newRow("spaces inside the directive")
            << QStringList{"src/domain/money.h"} << "src/domain/order.h"
            << "  #  include   \"money.h\""
            << "src/domain/money.h";
        QTest::newRow("library header") << QStringList{} << "src/domain/order.h"
                                        << "#include <QString>"
                                        << "";
        // The name is quoted like an app header but no file in the tree bears it, so it counts as
        // not the app's.
        QTest::newRow("generated header") << QStringList{} << "main.cpp"
                                          << "#include \"build_config.h\""
                                          << "";
        // crm_app.h exists and its bare name would resolve, so an empty result can come just from
        // the directive being passed over.
        QTest::newRow("commented out") << QStringList{"src/app/crm_app.h"} << "src/core/api/crm_api.h"
                                       << "// #include \"crm_app.h\""
                                       << "";
        // The word "ambiguous" is a marker for the test, not a path. It makes the test compare
        // candidates with the files column.
        QTest::newRow("two folders hold the name") << twoNetworkErrors << "src/ui/status.cpp"
                                                   << "#include \"network_error.h\""
                                                   << "ambiguous";
    }

    void resolvesLikeTheCompiler()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, from);
        QFETCH(QString, directive);
        QFETCH(QString, expected);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The including file must exist in the tree, since the constructor lists files before
        // their text is read.
        makeTree(dir, files + QStringList{from});
        QFile source(dir.filePath(from));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(directive.toUtf8() + '\n');
        source.close();

        // The temporary tree may go at the end of this statement, because the includes are
        // returned by value and hold their own strings.
        const QList<Include> includes = SourceTree(dir.path()).includes();
        if (expected.isEmpty()) {
            QVERIFY(includes.isEmpty());
            return;
        }
        QCOMPARE(includes.size(), 1);
        QCOMPARE(includes.first().from, from);
        if (expected == QStringLiteral("ambiguous")) {
            QCOMPARE(includes.first().to, QString());
            // This works as long as an ambiguous row lists just the rival headers, in sorted
            // order.
            QCOMPARE(includes.first().candidates, files);
        } else {
            QCOMPARE(includes.first().to, expected);
        }
    }

    // The to column serves twice: the file is created in the tree, and the directive must resolve
    // to it. An empty broken list means that the include is permitted.
    void appliesTheRules_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("directive");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("broken");

        // Copies of the names in rules(), so a renamed or reordered rule shows up as a failing
        // row.
        const QString core = "core stays below the features, the app layer and ui";
        const QString domain =
            "domain stays below the features, the app layer, ui and the server-facing core";
        const QString ui = "ui stays below the features and the app layer";
        const QString otherSection = "a section never includes another section";
        const QString outside = "a section stays out of the app layer, the shell and sign-in";
        const QString seam = "a section reaches the frame only through its seam";
        const QString frame = "the frame includes no section";
        const QString shell = "the shell and sign-in include no section";

        QTest::newRow("core -> domain") << "src/core/api/crm_api.cpp"
                                        << "#include \"domain/order.h\""
                                        << "src/domain/order.h" << QStringList{};
        QTest::newRow("core -> section")
            << "src/core/api/crm_api.cpp"
            << "#include \"features/workspace/orders/orders_display.h\""
            << "src/features/workspace/orders/orders_display.h" << QStringList{core};
        QTest::newRow("core -> app layer") << "src/core/updates/update_service.cpp"
                                           << "#include \"app/crm_app.h\""
                                           << "src/app/crm_app.h" << QStringList{core};
        QTest::newRow("core -> ui") << "src/core/tasks/detached.h"
                                    << "#include \"ui/crm_theme.h\""
                                    << "src/ui/crm_theme.h" << QStringList{core};
        // core/json is not among the parts of core that domain must avoid, and the bare name is
        // found because src/core/json holds a source.
        QTest::newRow("domain -> json") << "src/domain/order.h"
                                        << "#include \"json.h\""
                                        << "src/core/json/json.h" << QStringList{};
        QTest::newRow("domain -> tasks") << "src/domain/order.cpp"
                                         << "#include \"core/tasks/detached.h\""
                                         << "src/core/tasks/detached.h" << QStringList{};
        QTest::newRow("domain -> api") << "src/domain/order.cpp"
                                       << "#include \"core/api/crm_api.h\""
                                       << "src/core/api/crm_api.h" << QStringList{domain};
        // The directive names no folder, yet the rule breaks, because the check goes by the file
        // reached and not by the spelling.
        QTest::newRow("domain -> platform by bare name")
            << "src/domain/order.cpp"
            << "#include \"platform_channel.h\""
            << "src/core/platform/platform_channel.h" << QStringList{domain};
        // workspace_session.h is on the seam, but that exception belongs to the sections' rule.
        // For domain everything under features/ is out of bounds.
        QTest::newRow("domain -> frame")
            << "src/domain/workspace.h"
            << "#include \"features/workspace/workspace_session.h\""
            << "src/features/workspace/workspace_session.h" << QStringList{domain};
        QTest::newRow("ui -> domain") << "src/ui/crm_theme.cpp"
                                      << "#include \"domain/order_status.h\""
                                      << "src/domain/order_status.h" << QStringList{};
        QTest::newRow("ui -> shell") << "src/ui/crm_theme.cpp"
                                     << "#include \"features/shell/crm_shell.h\""
                                     << "src/features/shell/crm_shell.h" << QStringList{ui};
        // The target matches the forbidden pattern for sections as well; the allowed entry with
        // the captured "stock" is what lets it through.
        QTest::newRow("section -> own folder")
            << "src/features/workspace/stock/stock_section.cpp"
            << "#include \"stock_handlers.h\""
            << "src/features/workspace/stock/stock_handlers.h" << QStringList{};
        QTest::newRow("section -> another section by bare name")
            << "src/features/workspace/stock/stock_section.cpp"
            << "#include \"payments_section.h\""
            << "src/features/workspace/payments/payments_section.h" << QStringList{otherSection};
        QTest::newRow("section -> another section by folder")
            << "src/features/workspace/team/team_section.h"
            << "#include \"orders/orders_display.h\""
            << "src/features/workspace/orders/orders_display.h" << QStringList{otherSection};
        QTest::newRow("section -> seam header") << "src/features/workspace/team/team_section.h"
                                                << "#include \"features/workspace/dialog_host.h\""
                                                << "src/features/workspace/dialog_host.h" << QStringList{};
        QTest::newRow("section -> the page's seam")
            << "src/features/workspace/team/team_section.h"
            << "#include \"workspace_session.h\""
            << "src/features/workspace/workspace_session.h" << QStringList{};
        QTest::newRow("section -> frame header off the seam")
            << "src/features/workspace/booking/booking_section.h"
            << "#include \"section_overview.h\""
            << "src/features/workspace/section_overview.h" << QStringList{seam};
        // The rule looks at the path and not at the extension, so a source file off the seam is
        // refused like a header.
        QTest::newRow("section -> frame source")
            << "src/features/workspace/booking/booking_section.cpp"
            << "#include \"../notice_queue.cpp\""
            << "src/features/workspace/notice_queue.cpp" << QStringList{seam};
        QTest::newRow("section -> app layer") << "src/features/workspace/team/team_section.cpp"
                                              << "#include \"app/crm_app.h\""
                                              << "src/app/crm_app.h" << QStringList{outside};
        QTest::newRow("section -> sign-in") << "src/features/workspace/team/team_section.cpp"
                                            << "#include \"auth_page_state.h\""
                                            << "src/features/auth/auth_page_state.h" << QStringList{outside};
        QTest::newRow("section -> domain and ui") << "src/features/workspace/team/team_section.cpp"
                                                  << "#include \"ui/text_case.h\""
                                                  << "src/ui/text_case.h" << QStringList{};
        QTest::newRow("frame -> frame") << "src/features/workspace/section_builder.cpp"
                                        << "#include \"section_overview.h\""
                                        << "src/features/workspace/section_overview.h" << QStringList{};
        QTest::newRow("frame -> section")
            << "src/features/workspace/section_builder.cpp"
            << "#include \"stock_section.h\""
            << "src/features/workspace/stock/stock_section.h" << QStringList{frame};
        QTest::newRow("shell -> frame") << "src/features/shell/crm_shell.cpp"
                                        << "#include \"features/workspace/workspace_session.h\""
                                        << "src/features/workspace/workspace_session.h" << QStringList{};
        QTest::newRow("shell -> section")
            << "src/features/shell/crm_shell.cpp"
            << "#include \"team_section.h\""
            << "src/features/workspace/team/team_section.h" << QStringList{shell};
        QTest::newRow("sign-in -> section")
            << "src/features/auth/auth_page_state.cpp"
            << "#include \"features/workspace/orders/orders_display.h\""
            << "src/features/workspace/orders/orders_display.h" << QStringList{shell};
        QTest::newRow("app layer -> section")
            << "src/app/crm_app.cpp"
            << "#include \"team_section.h\""
            << "src/features/workspace/team/team_section.h" << QStringList{};
        // main.cpp lies outside src/, so brokenRules() returns before it looks at a rule.
        QTest::newRow("entry -> app layer") << "main.cpp"
                                            << "#include \"app/crm_app.h\""
                                            << "src/app/crm_app.h" << QStringList{};
    }

    void appliesTheRules()
    {
        QFETCH(QString, from);
        QFETCH(QString, directive);
        QFETCH(QString, to);
        QFETCH(QStringList, broken);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The frame's folder holds sources, as in the app, so it is on the include path too.
        makeTree(dir, {from, to, "src/features/workspace/workspace_change.h"});
        QFile source(dir.filePath(from));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(directive.toUtf8() + '\n');
        source.close();

        const SourceTree tree(dir.path());
        const QList<Include> includes = tree.includes();
        // The header and the helper file are empty, so the one directive written above is all
        // there is to find.
        QCOMPARE(includes.size(), 1);
        QCOMPARE(includes.first().to, to);
        // The rules are checked on the given paths first and through violations() below, so a
        // failure shows whether the rules or the report went wrong.
        QCOMPARE(brokenRules(from, to), broken);
        QStringList expectedLines;
        for (const QString &rule : broken)
            expectedLines.append(QStringLiteral("app/%1 -> app/%2 (%3)").arg(from, to, rule));
        QCOMPARE(violations(tree), expectedLines);
    }

    void ambiguousIncludesFail()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The two headers share a name and neither lies in src/ui, so the own folder and both
        // roots miss and the include path alone would decide.
        makeTree(dir, {"src/core/api/network_error.h", "src/core/http/network_error.h", "src/ui/status.cpp"});
        QFile source(dir.filePath(QStringLiteral("src/ui/status.cpp")));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write("#include \"network_error.h\"\n");
        source.close();

        // Compares the whole message, including the order of the two paths, which follows from the
        // sorted file list.
        QCOMPARE(violations(SourceTree(dir.path())),
                 QStringList{"app/src/ui/status.cpp -> ambiguous, one of app/src/core/api/network_error.h, "
                             "app/src/core/http/network_error.h (name the folder)"});
    }
};

// The checks need no window system, so the guiless main creates a QCoreApplication. The moc file
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
