/*
 * Installs a recording message handler, puts the platform filter on top of it, sends six messages
 * and checks which three reach the recorder.
 */
#include "platform/platform_notices.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A Qt message handler is a plain function without captured state, so the record has to live
// outside it.
QStringList passed;
void capture(QtMsgType, const QMessageLogContext&, const QString& message) { passed << message; }

// The machine's notices stay off the terminal; everything else, a warning of ours included,
// reaches the handler that was in place.
TEST(PlatformNotices, OnlyTheMachinesNoticesAreHeldBack) {
    const QtMessageHandler before = qInstallMessageHandler(capture);
    // The recorder must be installed first, because the filter passes messages on to the handler
    // it finds in place.
    kavo::filter_platform_notices();
    passed.clear();
    qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-x'");
    qWarning("PulseAudioService: pa_context_connect() failed");
    qWarning("No audio device detected");
    qWarning("counter file: cannot write c:\\mirvap\\x.dat");
    // A notice is known by how it starts, so the same words later in a warning do not hold it
    // back. The debug message below has the exact text but the wrong type, and passes too.
    qWarning("a warning that mentions No audio device detected later");
    qDebug("No audio device detected");
    qInstallMessageHandler(before);
    EXPECT_EQ(passed, (QStringList{QStringLiteral("counter file: cannot write c:\\mirvap\\x.dat"),
                                   QStringLiteral("a warning that mentions No audio device detected later"),
                                   QStringLiteral("No audio device detected")}));
}

}  // namespace
