#include "app/app_config.h"

namespace tessel::config {

std::string_view content_security_policy()
{
    // 'unsafe-inline' carries script-src and style-src, so no nonce or hash may ever be added to them:
    // a nonce would switch 'unsafe-inline' off.
    static constexpr std::string_view policy =
        "default-src 'self'; "
        "script-src 'self' 'unsafe-inline' 'unsafe-eval' 'wasm-unsafe-eval' http: https:; "
        "style-src 'self' 'unsafe-inline' http: https:; "
        "img-src 'self' tessel-stream: http://tessel-stream.localhost data: blob: http: https:; "
        "font-src 'self' data: http: https:; "
        "media-src 'self' data: blob: http: https:; "
        "connect-src 'self' ipc: http://ipc.localhost tessel-stream: http://tessel-stream.localhost http: https: ws: wss:; "
        "worker-src 'self' blob:; "
        "frame-src 'self' tessel-stream: http://tessel-stream.localhost blob: http: https:";
    return policy;
}

std::string_view app_version()
{
    return TESSEL_VERSION;
}

std::string_view update_feed()
{
    return TESSEL_UPDATE_FEED;
}

std::string_view update_public_key()
{
    return TESSEL_UPDATE_PUBKEY;
}

}
