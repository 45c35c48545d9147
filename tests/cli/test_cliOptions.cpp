/*
 * Checks the command-line parser, the usage text and the one-line message form without running any
 * conversion. Each data function lists rows of arguments beside the expected result, and its
 * paired slot parses each row and compares. `ParseCliArguments` returns either options or an error
 * text, never both in these checks. `CliUsage` must name every option, and `CliPrompter::OneLine`
 * must fold a multi-line message into one line.
 */
#include "cli/cliOptions.h"
#include "cli/cliPrompter.h"

#include <QTest>

// The command line of corvane-cli, taken apart without running anything.
class TestCliOptions final : public QObject {
    Q_OBJECT

private slots:
    void accepted_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("temp");
        QTest::addColumn<int>("existing");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("inputs");
        // Rows that give neither --overwrite nor --rename expect this value, so Refuse is the
        // default. The enum goes into an int column, which QTest compares without a metatype for
        // the enum itself.
        const int refuse = int(ExistingOutput::Refuse);
        QTest::newRow("output and inputs")
            << QStringList{"-o", "out.avi", "a.avi", "b.mpg"} << ""
            << "" << refuse << "out.avi" << QStringList{"a.avi", "b.mpg"};
        // Options may follow the inputs. The "=" form keeps spaces inside the value, and "--temp
        // /t" takes its value from the next argument.
        QTest::newRow("options after the inputs, values after '='")
            << QStringList{"a.avi",   "--output=x y.avi",
                           "b",       "--profile=MP4 - H.264 and AAC",
                           "--temp",  "/t",
                           "--rename"}
            << "MP4 - H.264 and AAC"
            << "/t" << int(ExistingOutput::Rename) << "x y.avi" << QStringList{"a.avi", "b"};
        // After "--", even "-a.avi" and "--rename" are inputs, while the --overwrite before it
        // still counts.
        QTest::newRow("-- ends the options")
            << QStringList{"--overwrite", "-o", "o", "--", "-a.avi", "--rename"} << ""
            << "" << int(ExistingOutput::Overwrite) << "o" << QStringList{"-a.avi", "--rename"};
        // A single "-" is taken as an input, not as an option.
        QTest::newRow("a lone dash is an input") << QStringList{"-o", "o", "-", "a"} << ""
                                                 << "" << refuse << "o" << QStringList{"-", "a"};
        // A value given as the next argument is taken whole even when it starts with a dash.
        QTest::newRow("a value may begin with a dash")
            << QStringList{"-o", "-out.avi", "a"} << ""
            << "" << refuse << "-out.avi" << QStringList{"a"};
    }
    void accepted() {
        QFETCH(QStringList, arguments);
        const CliParse parsed = ParseCliArguments(arguments);
        // On failure, QVERIFY2 prints the parser's own error text. Every accepted row is expected
        // to parse to the Join action.
        QVERIFY2(parsed.options, qPrintable(parsed.error));
        QCOMPARE(int(parsed.options->action), int(CliOptions::Action::Join));
        QTEST(parsed.options->profile, "profile");
        QTEST(parsed.options->tempDir, "temp");
        QTEST(int(parsed.options->existing), "existing");
        QTEST(parsed.options->output, "output");
        QTEST(parsed.options->inputs, "inputs");
    }

    void actions() {
        // --list-profiles alone, with neither output nor inputs, is accepted.
        QCOMPARE(int(ParseCliArguments({"--list-profiles"}).options->action),
                 int(CliOptions::Action::ListProfiles));
        // Help wins over everything else, even a wrong command line.
        QCOMPARE(int(ParseCliArguments({"-o", "x", "--help"}).options->action),
                 int(CliOptions::Action::Help));
        // Help still wins when --rename and --overwrite are given together, although without -h
        // the "both choices" row below refuses that pair.
        QCOMPARE(int(ParseCliArguments({"--rename", "--overwrite", "-h"}).options->action),
                 int(CliOptions::Action::Help));
    }

    void refused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        // With nothing given, the missing output is reported first; the next row shows the same
        // message even when inputs are present.
        QTest::newRow("nothing") << QStringList{} << "no output file given (-o OUTPUT)";
        QTest::newRow("no output")
            << QStringList{"a.avi", "b.avi"} << "no output file given (-o OUTPUT)";
        QTest::newRow("no inputs") << QStringList{"-o", "x.avi"} << "no input given";
        QTest::newRow("-o at the end") << QStringList{"a.avi", "-o"} << "-o needs a value";
        // "--profile=" with nothing after the "=" counts as a missing value.
        QTest::newRow("empty value")
            << QStringList{"--profile=", "-o", "x", "a"} << "--profile needs a value";
        QTest::newRow("unknown option")
            << QStringList{"--fast", "-o", "x", "a"} << "unknown option --fast";
        // A single-dash word is not read as -o with "verwrite" glued on; the whole word is
        // reported as unknown.
        QTest::newRow("glued short value")
            << QStringList{"-overwrite", "a"} << "unknown option -overwrite";
        // A flag given with "=value" is refused, and the message names only the part before "=".
        QTest::newRow("value on a flag")
            << QStringList{"--rename=yes", "-o", "x", "a"} << "unknown option --rename";
        // -o and --output are one option; the message uses the spelling of the repeat.
        QTest::newRow("output twice")
            << QStringList{"-o", "x", "--output", "y", "a"} << "--output is given more than once";
        QTest::newRow("both choices") << QStringList{"--overwrite", "--rename", "-o", "x", "a"}
                                      << "--overwrite and --rename exclude each other";
        QTest::newRow("list with inputs") << QStringList{"--list-profiles", "a.avi"}
                                          << "--list-profiles takes no output and no inputs";
    }
    void refused() {
        QFETCH(QStringList, arguments);
        const CliParse parsed = ParseCliArguments(arguments);
        // A refused command line leaves no options, and the error must match the row's text
        // exactly.
        QVERIFY(!parsed.options);
        QTEST(parsed.error, "error");
    }

    void usageNamesEveryOption() {
        const QString usage = CliUsage();
        // Each option must appear as spelled here, value placeholder included.
        for (const char* option : {"--profile NAME", "--temp DIR", "--overwrite", "--rename",
                                   "-o, --output OUTPUT", "--list-profiles", "--help"})
            QVERIFY2(usage.contains(QLatin1String(option)), option);
        QVERIFY(usage.startsWith(QStringLiteral("Usage: corvane-cli ")));
    }

    void messagesBecomeOneLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("one line") << "The Coversion is canceled."
                                  << "The Coversion is canceled.";
        // Lines are joined with "; " between them.
        QTest::newRow("encoder's last line")
            << "Could not convert the file /a b.avi.\nInvalid data"
            << "Could not convert the file /a b.avi.; Invalid data";
        // A "\n\r" pair counts as one break, and the space left at the end of the first line is
        // trimmed.
        QTest::newRow("line feed and carriage return")
            << "The output file is existent. \n\rClick \"No\""
            << "The output file is existent.; Click \"No\"";
        // Empty and whitespace-only lines vanish, as do leading and trailing breaks.
        QTest::newRow("blank lines") << "\nfirst\n\n  \nsecond\n"
                                     << "first; second";
    }
    void messagesBecomeOneLine() {
        QFETCH(QString, text);
        QTEST(CliPrompter::OneLine(text), "line");
    }
};

QTEST_GUILESS_MAIN(TestCliOptions)
#include "test_cliOptions.moc"
