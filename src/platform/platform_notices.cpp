#include "platform/platform_notices.h"

#include <QtGlobal>

namespace kavo {

namespace {

QtMessageHandler next_handler = nullptr;

void filtered(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && is_platform_notice(message)) return;
    if (next_handler) next_handler(type, context, message);
}

}  // namespace

bool is_platform_notice(const QString& message) {
    static const char* const kNotices[] = {
        "QStandardPaths: XDG_RUNTIME_DIR not set",
        "PulseAudioService: pa_context_connect() failed",
        "No audio device detected",
    };
    for (const char* notice : kNotices) {
        if (message.startsWith(QLatin1String(notice))) return true;
    }
    return false;
}

void filter_platform_notices() {
    const QtMessageHandler previous = qInstallMessageHandler(filtered);
    if (previous != filtered) next_handler = previous;
}

}  // namespace kavo
