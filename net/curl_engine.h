#pragma once

#include "net/cookie_store.h"

#include <QObject>
#include <QTimer>

#include <curl/curl.h>

#include <memory>
#include <unordered_map>
#include <vector>

class QSocketNotifier;

namespace tavimo {

class HttpReply;

// One libcurl easy handle as the engine keeps it. The reply that asked for
// it may go first; the handle then lives on until the engine lets it go.
struct CurlTransfer {
    CURL *easy = nullptr;
    HttpReply *owner = nullptr;
    curl_slist *headers = nullptr;
    bool running = false;
    CURLcode result = CURLE_OK;
    // curl's text for a failure, filled while the transfer runs.
    char errorText[CURL_ERROR_SIZE] = {};
};

// The program's HTTP engine: one libcurl multi handle driven by this
// thread's Qt event loop (socket notifiers and one single-shot timer), so
// every transfer runs on this thread and a waiting program uses no CPU.
// All handles share one cookie store, one connection cache and one DNS
// cache. Nothing waits inside curl's callbacks (a waiting task resumes from
// the event loop), so the engine is never entered from one of them.
class CurlEngine : public QObject {
    Q_OBJECT
public:
    explicit CurlEngine(QObject *parent = nullptr);
    ~CurlEngine() override;

    CookieStore &cookies() { return cookies_; }

    // The proxy every request uses, as curl reads it ("http://host:port",
    // "socks5h://user:secret@host:port"); empty for the environment's
    // http_proxy, https_proxy, no_proxy and ALL_PROXY.
    void setProxy(const QByteArray &address) { proxy_ = address; }
    const QByteArray &proxy() const { return proxy_; }

    // A file of trusted certificate authorities for https, in place of the
    // system's store; empty for the system's.
    void setCertificateAuthorities(const QByteArray &file) { authorities_ = file; }
    const QByteArray &certificateAuthorities() const { return authorities_; }

    // A handle set up for this engine, for the reply to add its options to.
    CurlTransfer *create(HttpReply *owner);
    void start(CurlTransfer *transfer);
    // Lets a transfer whose body callback paused it take its body again.
    void resume(CurlTransfer *transfer);
    // Ends a transfer and frees its handle; the owner is not told.
    void release(CurlTransfer *transfer);

private:
    struct SocketWatch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
        int what = CURL_POLL_NONE;
    };

    static int onSocket(CURL *easy, curl_socket_t socket, int what, void *engine, void *);
    static int onTimer(CURLM *multi, long timeoutMs, void *engine);
    void watch(curl_socket_t socket, int what);
    void act(curl_socket_t socket, int events);
    void applyWatch(const SocketWatch &watch);
    void reportFinished();
    void dispose(CurlTransfer &transfer);
    void free(CurlTransfer *transfer);

    CURLM *multi_ = nullptr;
    std::unique_ptr<CURLSH, decltype(&curl_share_cleanup)> share_;
    CookieStore cookies_;
    QByteArray proxy_;
    QByteArray authorities_;
    QTimer timer_;
    std::unordered_map<curl_socket_t, SocketWatch> watches_;
    std::vector<std::unique_ptr<CurlTransfer>> transfers_;
};

} // namespace tavimo
