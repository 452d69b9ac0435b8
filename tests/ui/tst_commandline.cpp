// The program's command line: what it asks for, read from the bytes of argv,
// and --help and --version run as a process without any display.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "app/commandline.h"

using namespace velmaro;

Q_DECLARE_METATYPE(velmaro::CommandLine::Action)

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void parse_data();
    void parse();
    void optionsRunWithoutADisplay_data();
    void optionsRunWithoutADisplay();

private:
    QTemporaryDir m_dir;
    std::string m_root; // the temporary folder, as bytes
};

void TestCommandLine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_root = QFile::encodeName(m_dir.path()).toStdString();
    for (const char *folder : { "/-h", "/sub", "/--foo", "/\x95\x5c\x8e\xa6" })
        QCOMPARE(mkdir((m_root + folder).c_str(), 0755), 0);
    const int fd = open((m_root + "/file.txt").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    close(fd);
}

void TestCommandLine::cleanupTestCase()
{
    // QTemporaryDir removes what it can name as text; the Shift-JIS folder's
    // name is no UTF-8, so it goes first, by its bytes.
    QCOMPARE(rmdir((m_root + "/\x95\x5c\x8e\xa6").c_str()), 0);
    QVERIFY(m_dir.remove());
}

void TestCommandLine::parse_data()
{
    using Action = CommandLine::Action;
    QTest::addColumn<QByteArrayList>("args");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QByteArray>("folder"); // under the temporary folder; "-" for none
    QTest::addColumn<QByteArray>("warning"); // a part of the only warning; empty for none

    QTest::newRow("nothing: home folder")
        << QByteArrayList {} << Action::Run << QByteArray("-") << QByteArray();
    QTest::newRow("--help") << QByteArrayList { "--help" } << Action::Help << QByteArray("-")
                            << QByteArray();
    QTest::newRow("--version") << QByteArrayList { "--version" } << Action::Version
                               << QByteArray("-") << QByteArray();
    QTest::newRow("--help after a folder")
        << QByteArrayList { "sub", "--help" } << Action::Help << QByteArray("-") << QByteArray();
    QTest::newRow("-h is a folder's name")
        << QByteArrayList { "-h" } << Action::Run << QByteArray("/-h") << QByteArray();
    QTest::newRow("an unknown option is a folder's name")
        << QByteArrayList { "--foo" } << Action::Run << QByteArray("/--foo") << QByteArray();
    QTest::newRow("relative folder made absolute")
        << QByteArrayList { "sub" } << Action::Run << QByteArray("/sub") << QByteArray();
    QTest::newRow("dots and slashes taken out")
        << QByteArrayList { "./sub/../sub//." } << Action::Run << QByteArray("/sub")
        << QByteArray();
    QTest::newRow("Shift-JIS bytes kept") << QByteArrayList { "\x95\x5c\x8e\xa6" } << Action::Run
                                          << QByteArray("/\x95\x5c\x8e\xa6") << QByteArray();
    QTest::newRow("missing folder: home and a warning")
        << QByteArrayList { "nowhere" } << Action::Run << QByteArray("-")
        << QByteArray("nowhere: no such folder");
    QTest::newRow("missing -v is no option") << QByteArrayList { "-v" } << Action::Run
                                             << QByteArray("-") << QByteArray("-v: no such folder");
    QTest::newRow("a file is no folder") << QByteArrayList { "file.txt" } << Action::Run
                                         << QByteArray("-") << QByteArray("file.txt: not a folder");
    QTest::newRow("below a file") << QByteArrayList { "file.txt/x" } << Action::Run
                                  << QByteArray("-") << QByteArray("file.txt/x: Not a directory");
    QTest::newRow("empty argument")
        << QByteArrayList { "" } << Action::Run << QByteArray("-") << QByteArray("empty");
    QTest::newRow("a second folder ignored")
        << QByteArrayList { "sub", "-h" } << Action::Run << QByteArray("/sub")
        << QByteArray("extra argument '-h'");
}

void TestCommandLine::parse()
{
    QFETCH(QByteArrayList, args);
    QFETCH(CommandLine::Action, action);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, warning);
    std::vector<std::string> argv;
    for (const QByteArray &arg : args)
        argv.push_back(arg.toStdString());

    const CommandLine parsed = ParseCommandLine(argv, m_root);
    QCOMPARE(parsed.action, action);
    QCOMPARE(QByteArray::fromStdString(parsed.folder),
        folder == "-" ? QByteArray() : QByteArray::fromStdString(m_root) + folder);
    if (warning.isEmpty()) {
        QVERIFY(parsed.warnings.empty());
    } else {
        QCOMPARE(parsed.warnings.size(), std::size_t(1));
        QVERIFY2(QByteArray::fromStdString(parsed.warnings.front()).contains(warning),
            parsed.warnings.front().c_str());
    }
}

void TestCommandLine::optionsRunWithoutADisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("--help") << "--help" << QByteArray::fromStdString(HelpText());
    QTest::newRow("--version") << "--version" << QByteArray::fromStdString(VersionText());
}

void TestCommandLine::optionsRunWithoutADisplay()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, expected);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELMARO_PROGRAM), { option });
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardOutput(), expected);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
