#include "support/tavimo_dl_runner.h"
#include "support/wait_until.h"
#include "tests/support/cookie_line.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

namespace tavimo::cli::test {
namespace {

struct Workflow {
    const char *name;
    QStringList command;
    std::string prefix; // the page the faults hit
    bool retries;       // asks that page again until it comes
};

QJsonObject Summary(const QString &out)
{
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(lines.last().toUtf8()).object();
}

// A page that fails ends its workflow on the command line with the page's
// cause: exit status 1, the cause on standard error and in --json, never the
// error page's title or a claim that the input was wrong or nothing was
// found, and nothing on disk. The pages asked again until they come (an
// artist's listing, a channel's playlist) are asked again after a passing
// failure, each retry saying why, and not after a lasting one.
TEST_F(TavimoDlTest, PageFailuresEndWithTheirCause)
{
    const emu::Artist &artist = emulator.catalogue().artist(emu::ArtistCase::Plain);
    const QString unresolvable = QString::fromStdString(emu::Emulator::unresolvableHost());
    const QString proxy = QStringLiteral("http://127.0.0.1:%1").arg(emulator.proxyPort());
    const auto status = [](int code, int times = 0) {
        return [=](emu::Emulator &service, const std::string &prefix) {
            service.setFault(prefix, emu::Fault::status(code, times));
        };
    };
    const struct {
        const char *name;
        std::function<void(emu::Emulator &, const std::string &)> arrange;
        QString hosts;
        QString proxy;
        QString words;
        QString kind;
        int status;
        bool passing;
    } causes[] = {
        {"407 from the proxy",
         [](emu::Emulator &service, const std::string &) { service.setProxyCredentials("user:secret"); }, QString(),
         proxy, QStringLiteral("HTTP 407 代理服务器要求认证"), QStringLiteral("proxy-refused"), 407, false},
        {"403", status(403), QString(), QString(), QStringLiteral("服务器回复 HTTP 403"), QStringLiteral("http-status"),
         403, false},
        {"404", status(404), QString(), QString(), QStringLiteral("服务器回复 HTTP 404"), QStringLiteral("http-status"),
         404, false},
        {"502 every time", status(502), QString(), QString(), QStringLiteral("服务器回复 HTTP 502"),
         QStringLiteral("http-status"), 502, false},
        {"502 twice, then the page", status(502, 2), QString(), QString(), QStringLiteral("服务器回复 HTTP 502"),
         QStringLiteral("http-status"), 502, true},
        {"stalled",
         [](emu::Emulator &service, const std::string &prefix) {
             service.setFault(prefix, emu::Fault::of(emu::FaultKind::Delay, 5000));
         },
         QString(), QString(), QStringLiteral("连接超时"), QStringLiteral("timed-out"), 0, false},
        {"connection refused",
         {},
         QStringLiteral("127.0.0.1:9,127.0.0.1:9,127.0.0.1:9"),
         QString(),
         QStringLiteral("Couldn't connect to server"),
         QStringLiteral("connection-refused"),
         0,
         false},
        {"host not found",
         {},
         unresolvable + u',' + unresolvable + u',' + unresolvable,
         QString(),
         QStringLiteral("Could not resolve host: xxx"),
         QStringLiteral("host-not-found"),
         0,
         false},
    };
    const Workflow workflows[] = {
        {"album",
         {QStringLiteral("album"), albumAddress(emu::AlbumCase::Plain)},
         "/subject/" + emulator.catalogue().album(emu::AlbumCase::Plain).number,
         false},
        {"playlist album",
         {QStringLiteral("album"), QStringLiteral("--playlist"), albumAddress(emu::AlbumCase::Plain)},
         "/j/mine/playlist",
         false},
        {"artist",
         {QStringLiteral("artist"), artistAddress(emu::ArtistCase::Plain)},
         "/musician/" + artist.id + "/albums",
         true},
        {"artist by name",
         {QStringLiteral("artist"), QStringLiteral("--name"), QStringLiteral("Moon")},
         "/subject_search",
         false},
        {"channels", {QStringLiteral("channels")}, "/j/explore/hot_channels", false},
        {"channel",
         {QStringLiteral("channel"), QString::number(emulator.catalogue().channels().front().id)},
         "/j/mine/playlist",
         true},
        {"liked",
         {QStringLiteral("liked"), QStringLiteral("--cookies"), configHome.file(QStringLiteral("cookies.txt"))},
         "/mine",
         false},
    };
    environment[QStringLiteral("TAVIMO_PAUSE_MS")] = QStringLiteral("5");
    for (const auto &cause : causes) {
        for (const Workflow &workflow : workflows) {
            SCOPED_TRACE(std::string(cause.name) + ", " + workflow.name);
            const tavimo::test::TempRoot folder;
            emulator.clearFaults();
            emulator.clearRequestLog();
            emulator.setProxyCredentials("");
            emulator.resetChannels();
            if (cause.arrange)
                cause.arrange(emulator, workflow.prefix);
            // Through the proxy, the built-in hosts; else the emulator's or the cause's.
            environment.remove(QStringLiteral("TAVIMO_HOSTS"));
            if (!cause.hosts.isEmpty() || !cause.proxy.isEmpty())
                environment[QStringLiteral("TAVIMO_HOSTS")] = cause.hosts;
            environment[QStringLiteral("http_proxy")] = cause.proxy;
            const QString radio = cause.hosts.isEmpty() ? (cause.proxy.isEmpty() ? emulator.hosts().radio
                                                                                 : QStringLiteral("radio.tavimo.com"))
                                                        : cause.hosts.section(u',', 0, 0);
            configHome.write(QStringLiteral("cookies.txt"),
                             tavimo::test::CookieLine(radio, QByteArray::fromStdString(emu::Emulator::signInCookie())) +
                                 '\n');
            const QString catalogue = cause.hosts.isEmpty()
                                          ? (cause.proxy.isEmpty() ? emulator.hosts().catalogue
                                                                   : QStringLiteral("music.tavimo.com"))
                                          : cause.hosts.section(u',', 1, 1);
            QStringList command = workflow.command;
            command.replaceInStrings(emulator.hosts().catalogue, catalogue);
            const RunResult result = run(
                QStringList{QStringLiteral("--json"), QStringLiteral("--timeout"), QStringLiteral("1")} + command,
                folder);
            if (cause.passing && workflow.retries) {
                EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
                EXPECT_EQ(result.err.count(QStringLiteral("秒后重试")), 2) << result.err.toStdString();
                EXPECT_TRUE(result.err.contains(cause.words + QStringLiteral("; "))) << result.err.toStdString();
                continue;
            }
            EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
            EXPECT_TRUE(result.err.contains(QStringLiteral("无法获取 http://"))) << result.err.toStdString();
            EXPECT_TRUE(result.err.contains(cause.words)) << result.err.toStdString();
            for (const char *untrue : {"没找到", "不存在", "找不到", "没有读到", "没有标识为", "Err:", "Forbidden",
                                       "Not Found", "Bad Gateway", "Proxy Authentication"})
                EXPECT_FALSE(result.err.contains(QString::fromUtf8(untrue))) << untrue << "\n"
                                                                             << result.err.toStdString();
            const QJsonObject summary = Summary(result.out);
            EXPECT_TRUE(summary.value(QStringLiteral("reason")).toString().contains(cause.words));
            EXPECT_EQ(summary.value(QStringLiteral("kind")).toString(), cause.kind);
            EXPECT_EQ(summary.value(QStringLiteral("status")).toInt(), cause.status);
            EXPECT_EQ(summary.value(QStringLiteral("exit")).toInt(), 1);
            EXPECT_TRUE(QDir(folder.path()).isEmpty()) << folder.allFiles().join(u' ').toStdString();
            // A lasting failure is not asked again; a passing one is, until the run gives up.
            const bool lasting = cause.status == 403 || cause.status == 404 || cause.status == 407;
            if (workflow.retries && cause.hosts.isEmpty() && cause.proxy.isEmpty()) {
                EXPECT_EQ(requestsTo(workflow.prefix) == 1, lasting) << requestsTo(workflow.prefix);
                EXPECT_EQ(result.err.contains(QStringLiteral("秒后重试")), !lasting);
            }
        }
    }
}

// A port nobody listens on at the moment.
quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Debian's tinyproxy in front of the service, wanting basic credentials: with
// them in http_proxy every file arrives; without them the run ends with the
// proxy's 407 named, and nothing is written.
TEST_F(TavimoDlTest, ThroughARealProxyThatWantsCredentials)
{
    const tavimo::test::TempRoot proxyHome;
    const quint16 port = FreePort();
    proxyHome.write(QStringLiteral("tinyproxy.conf"),
                    QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nMaxClients 50\n"
                                   "BasicAuth user secret\nUpstream http 127.0.0.1:%2\n"
                                   "LogLevel Error\n")
                        .arg(port)
                        .arg(emulator.proxyPort())
                        .toUtf8());
    QProcess proxy;
    proxy.start(QStringLiteral("tinyproxy"),
                {QStringLiteral("-d"), QStringLiteral("-c"), proxyHome.file(QStringLiteral("tinyproxy.conf"))});
    ASSERT_TRUE(proxy.waitForStarted()) << "tinyproxy is part of the test set-up";
    ASSERT_TRUE(tavimo::test::WaitUntil([&] {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.waitForConnected(200);
    }));

    const emu::Album &album = emulator.catalogue().album(emu::AlbumCase::Plain);
    const QStringList command{QStringLiteral("album"),
                              QStringLiteral("http://music.tavimo.com/subject/%1/").arg(q(album.number))};
    environment[QStringLiteral("TAVIMO_HOSTS")] = QString();
    environment[QStringLiteral("http_proxy")] = QStringLiteral("http://user:secret@127.0.0.1:%1").arg(port);
    const RunResult through = run(command);
    EXPECT_EQ(through.exitCode, 0) << through.err.toStdString();
    for (const emu::Track &track : album.tracks)
        EXPECT_EQ(root.read(trackFile(album, track)), servedBytes(track.songId)) << track.title;

    const tavimo::test::TempRoot refusedRoot;
    environment[QStringLiteral("http_proxy")] = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const RunResult refused = run(command, refusedRoot);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(
        QStringLiteral("错误: 无法获取 http://music.tavimo.com/subject/%1/: HTTP 407 代理服务器要求认证\n")
            .arg(q(album.number))))
        << refused.err.toStdString();
    EXPECT_TRUE(QDir(refusedRoot.path()).isEmpty());
    proxy.kill();
    proxy.waitForFinished();
}

} // namespace
} // namespace tavimo::cli::test
