// GIO first: GLib names struct members "signals", a word Qt's headers define.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "hand_over.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <fcntl.h>
#include <memory>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template<typename T>
using GObjectPointer = std::unique_ptr<T, GObjectUnref>;

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GText = std::unique_ptr<gchar, GFree>;

struct GErrorFree {
    void operator()(GError *error) const { g_error_free(error); }
};

// Runs in the program's process just before the program is executed: every
// descriptor of this process is closed there on exec, but the directory's
// lock is to stay with the program.
void keepLockOpen(gpointer lock)
{
    ::fcntl(GPOINTER_TO_INT(lock), F_SETFD, 0);
}

// GIO's launch helper (gio-launch-desktop) ends with this status when it
// cannot execute the program; otherwise the program takes its place.
constexpr int HelperExecFailed = 255;

// Waits for the started process to end, reaps it, and tells when it ended
// with the helper's failure status.
class StartWatch : public QObject
{
public:
    StartWatch(pid_t pid, QObject *context, std::function<void()> notStarted)
        : QObject(QCoreApplication::instance())
        , m_pid(pid)
        , m_context(context)
        , m_notStarted(std::move(notStarted))
    {
        m_pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
        if (m_pidfd >= 0) {
            m_notifier = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, &StartWatch::check);
        } else { // a kernel without process descriptors
            auto *poll = new QTimer(this);
            connect(poll, &QTimer::timeout, this, &StartWatch::check);
            poll->start(500);
        }
    }
    ~StartWatch() override
    {
        if (m_pidfd >= 0)
            ::close(m_pidfd);
    }

private:
    void check()
    {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid)
            return;
        // The descriptor of an ended process stays readable: still watched,
        // it would wake the event loop again and again, also the loop of the
        // notice that notStarted may open.
        if (m_notifier)
            m_notifier->setEnabled(false);
        if (WIFEXITED(status) && WEXITSTATUS(status) == HelperExecFailed && m_context)
            m_notStarted();
        deleteLater();
    }

    pid_t m_pid;
    int m_pidfd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QPointer<QObject> m_context;
    std::function<void()> m_notStarted;
};

void keepPid(GDesktopAppInfo *, GPid pid, gpointer started)
{
    *static_cast<GPid *>(started) = pid;
}

// Starts the program on the file. With a watch wanted, the process stays this
// one's child and its id is returned in started.
bool launch(GAppInfo *program, const QString &path, const CopyDirectory &directory, GPid *started,
            QString *error)
{
    // GIO announces each launch on the session bus and lets go of the
    // connection afterwards; held here, it is not made anew every time.
    static GDBusConnection *const sessionBus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    Q_UNUSED(sessionBus);
    const GObjectPointer<GAppLaunchContext> context(g_app_launch_context_new());
    const GText uri(g_filename_to_uri(QFile::encodeName(path).constData(), nullptr, nullptr));
    GList uris{uri.get(), nullptr, nullptr};
    GError *launchError = nullptr;
    bool launched = false;
    if (G_IS_DESKTOP_APP_INFO(program)) {
        const int lock = directory.lockForProgram();
        const GSpawnFlags flags = started ? GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD)
                                          : G_SPAWN_SEARCH_PATH;
        launched = g_desktop_app_info_launch_uris_as_manager(
            G_DESKTOP_APP_INFO(program), &uris, context.get(), flags, lock >= 0 ? keepLockOpen : nullptr,
            GINT_TO_POINTER(lock), started ? keepPid : nullptr, started, &launchError);
        if (lock >= 0)
            ::close(lock);
    } else {
        launched = g_app_info_launch_uris(program, &uris, context.get(), &launchError);
    }
    const std::unique_ptr<GError, GErrorFree> owned(launchError);
    if (!launched && error)
        *error = QString::fromUtf8(launchError ? launchError->message : "no reason given");
    return launched;
}

} // namespace

HandOverResult handOver(QStringView label, QByteArrayView contents, CopyDirectory &directory, QObject *context,
                        std::function<void(const HandOverResult &)> notStarted)
{
    using Outcome = HandOverResult::Outcome;
    HandOverResult result;
    const QString path = directory.write(label, contents, &result.error);
    if (path.isEmpty()) {
        result.outcome = Outcome::CopyNotWritten;
        return result;
    }

    // The ending selects the program: the type comes from the name alone.
    gboolean uncertain = TRUE;
    const GText type(g_content_type_guess(QFile::encodeName(label.toString()).constData(), nullptr, 0,
                                          &uncertain));
    const GObjectPointer<GAppInfo> program(uncertain ? nullptr
                                                     : g_app_info_get_default_for_type(type.get(), FALSE));
    if (!program) {
        result.outcome = Outcome::NoProgram;
        result.error = uncertain ? QStringLiteral("no file type is known for the name %1").arg(label)
                                 : QStringLiteral("the desktop has no program for %1 (%2)")
                                       .arg(label, QString::fromUtf8(type.get()));
        return result;
    }
    result.program = QString::fromUtf8(g_app_info_get_display_name(program.get()));
    const bool watch = context && notStarted && QCoreApplication::instance();
    GPid started = 0;
    if (!launch(program.get(), path, directory, watch ? &started : nullptr, &result.error)) {
        result.outcome = Outcome::NotStarted;
        result.error = QStringLiteral("%1 could not be started: %2").arg(result.program, result.error);
        return result;
    }
    if (watch && started > 0) {
        HandOverResult failed{Outcome::NotStarted, result.program,
                              QStringLiteral("%1 could not be started: its command cannot be executed")
                                  .arg(result.program)};
        new StartWatch(started, context, [notStarted, failed] { notStarted(failed); });
    }
    return result;
}
