// GIO first: GLib names struct members "signals", a word Qt's headers define.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "hand_over.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// GIO is loaded at the first hand-over, not at start: linked, it and what it
// needs (GObject, libmount, libblkid, libselinux) would cost every start more
// than a megabyte and a few million instructions for a double-click that may
// never come. GLib itself is loaded with Qt anyway.
struct Gio {
    decltype(&g_content_type_guess) contentTypeGuess;
    decltype(&g_app_info_get_default_for_type) defaultProgramForType;
    decltype(&g_app_info_get_display_name) displayName;
    decltype(&g_app_info_launch_uris) launchUris;
    decltype(&g_desktop_app_info_get_type) desktopAppInfoType;
    decltype(&g_desktop_app_info_launch_uris_as_manager) launchDesktopAppInfo;
    decltype(&g_app_launch_context_new) newLaunchContext;
    decltype(&g_bus_get_sync) bus;
    decltype(&g_object_unref) unref;
    decltype(&g_type_check_instance_is_a) isA;
};

template<typename Function>
bool resolve(void *library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

// Null when the library or one of its functions is missing.
const Gio *gio(QString *error)
{
    static const Gio *const loaded = []() -> const Gio * {
        void *library = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static Gio functions;
        const bool complete = resolve(library, "g_content_type_guess", functions.contentTypeGuess)
            && resolve(library, "g_app_info_get_default_for_type", functions.defaultProgramForType)
            && resolve(library, "g_app_info_get_display_name", functions.displayName)
            && resolve(library, "g_app_info_launch_uris", functions.launchUris)
            && resolve(library, "g_desktop_app_info_get_type", functions.desktopAppInfoType)
            && resolve(library, "g_desktop_app_info_launch_uris_as_manager", functions.launchDesktopAppInfo)
            && resolve(library, "g_app_launch_context_new", functions.newLaunchContext)
            && resolve(library, "g_bus_get_sync", functions.bus)
            && resolve(library, "g_object_unref", functions.unref)
            && resolve(library, "g_type_check_instance_is_a", functions.isA);
        return complete ? &functions : nullptr;
    }();
    if (!loaded && error)
        *error = QStringLiteral("the desktop's library GIO (libgio-2.0.so.0) cannot be loaded");
    return loaded;
}

struct GObjectUnref {
    void operator()(gpointer object) const { gio(nullptr)->unref(object); }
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
bool launch(const Gio &gio, GAppInfo *program, const QString &path, const CopyDirectory &directory, GPid *started,
            QString *error)
{
    // GIO announces each launch on the session bus and lets go of the
    // connection afterwards; held here, it is not made anew every time.
    static GDBusConnection *const sessionBus = gio.bus(G_BUS_TYPE_SESSION, nullptr, nullptr);
    Q_UNUSED(sessionBus);
    const GObjectPointer<GAppLaunchContext> context(gio.newLaunchContext());
    const GText uri(g_filename_to_uri(QFile::encodeName(path).constData(), nullptr, nullptr));
    GList uris{uri.get(), nullptr, nullptr};
    GError *launchError = nullptr;
    bool launched = false;
    if (gio.isA(reinterpret_cast<GTypeInstance *>(program), gio.desktopAppInfoType())) {
        const int lock = directory.lockForProgram();
        const GSpawnFlags flags = started ? GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD)
                                          : G_SPAWN_SEARCH_PATH;
        launched = gio.launchDesktopAppInfo(
            reinterpret_cast<GDesktopAppInfo *>(program), &uris, context.get(), flags, lock >= 0 ? keepLockOpen : nullptr,
            GINT_TO_POINTER(lock), started ? keepPid : nullptr, started, &launchError);
        if (lock >= 0)
            ::close(lock);
    } else {
        launched = gio.launchUris(program, &uris, context.get(), &launchError);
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

    const Gio *const gio = ::gio(&result.error);
    if (!gio) {
        result.outcome = Outcome::NoProgram;
        return result;
    }
    // The ending selects the program: the type comes from the name alone.
    gboolean uncertain = TRUE;
    const GText type(gio->contentTypeGuess(QFile::encodeName(label.toString()).constData(), nullptr, 0,
                                           &uncertain));
    const GObjectPointer<GAppInfo> program(uncertain ? nullptr
                                                     : gio->defaultProgramForType(type.get(), FALSE));
    if (!program) {
        result.outcome = Outcome::NoProgram;
        result.error = uncertain ? QStringLiteral("no file type is known for the name %1").arg(label)
                                 : QStringLiteral("the desktop has no program for %1 (%2)")
                                       .arg(label, QString::fromUtf8(type.get()));
        return result;
    }
    result.program = QString::fromUtf8(gio->displayName(program.get()));
    const bool watch = context && notStarted && QCoreApplication::instance();
    GPid started = 0;
    if (!launch(*gio, program.get(), path, directory, watch ? &started : nullptr, &result.error)) {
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
