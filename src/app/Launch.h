#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

class QQuickWindow;

// What a launch does before the application state exists.
namespace Launch {

// Names the application to the desktop: the launcher entry its windows belong to, the window
// icon (the installed theme icon, else the built-in drawing) and the interface font.
void presentToDesktop();

// The store for this launch. Earlier builds kept it in a folder named twice: the only instance
// moves it into place; when it cannot be moved (or another process may hold it) it is opened
// where it is, so nothing seems lost.
QString storePath(bool onlyInstance);

// Qt Quick draws through OpenGL by default. Without a GPU, Mesa's llvmpipe stands in: compiling
// its shaders holds the first frame back for most of a second, and each frame after costs more
// than Qt Quick's own software renderer, which draws everything this interface uses (it has no
// shader effects). The software renderer is chosen where no GPU render node exists or Mesa is
// told to draw in software; a renderer the user named in the environment is left alone.
struct GraphicsFacts
{
    bool backendNamed = false;      // QT_QUICK_BACKEND or QSG_RHI_BACKEND set
    bool mesaAlwaysSoftware = false; // LIBGL_ALWAYS_SOFTWARE set to a true value
    QStringList renderNodes;        // /dev/dri/renderD*
};
bool wantsSoftwareScene(const GraphicsFacts &facts);
GraphicsFacts graphicsFacts();
// Applies the choice above; call before the first window is made.
void chooseSceneGraph();

// How long the process may take to end once the application's own state is put away.
inline constexpr std::chrono::milliseconds exitGrace{1000};

// Bounds the last part of quitting. Declared before the application state, it is destroyed
// right after it: the store is flushed and closed by then, and the in-flight lookups and checks
// are cancelled. What is left (the network manager, Qt's own teardown) normally ends at once,
// but Qt waits for each host-name lookup still running on its resolver threads, which a
// resolver that does not answer holds for many seconds each, in batches. From destruction on,
// the process ends within `grace` whatever is still running, with the status given to
// setStatus() (0 until then).
class ExitDeadline
{
public:
    explicit ExitDeadline(std::chrono::milliseconds grace = exitGrace) : m_grace(grace) {}
    ~ExitDeadline();
    ExitDeadline(const ExitDeadline &) = delete;
    ExitDeadline &operator=(const ExitDeadline &) = delete;

    void setStatus(int status) { m_status = status; }

private:
    std::chrono::milliseconds m_grace;
    int m_status = 0;
};

// For the launch benchmark: with QUILLOMERE_LAUNCH_REPORT set in the environment, each step of
// the launch is printed to standard error as "launch: <step> <ns>", the time on the monotonic
// clock, so a parent that read that clock before starting the process learns how long each took.
// Without the variable nothing is printed.
void reportStep(const char *step);
// Reports the first frame `window` shows, and the first one that shows the sidebar's rows and the
// current section's screen (with rows, when its list has any).
void reportFirstFrames(QQuickWindow *window);

} // namespace Launch
