// SPDX-License-Identifier: MIT
#include "vitrelle_app.h"

#include "app_identity.h"
#include "paint_helpers.h"
#include "ui_language.h"

#include <QApplication>
#include <QStringList>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

bool IsSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

bool CanConnect(const std::string& socketPath, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (socketPath.size() + offset >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path + offset, socketPath.data(), socketPath.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + socketPath.size());
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(fd);
    return connected;
}

// Qt aborts when it cannot reach a display; look first, so that the user gets a sentence instead.
// A local X display (":N") and a Wayland socket are tried; anything else is left to Qt.
bool DisplayReachable()
{
    if (IsSet("QT_QPA_PLATFORM"))
        return true;
    if (IsSet("WAYLAND_DISPLAY")) {
        const std::string name = std::getenv("WAYLAND_DISPLAY");
        if (name.front() == '/' || !IsSet("XDG_RUNTIME_DIR") ||
            CanConnect(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + name, false))
            return true;
    }
    if (IsSet("DISPLAY")) {
        const std::string display = std::getenv("DISPLAY");
        if (display.front() != ':')
            return true;
        const std::string number = display.substr(1, display.find('.') - 1);
        const std::string socket = "/tmp/.X11-unix/X" + number;
        return CanConnect(socket, true) || CanConnect(socket, false);
    }
    return false;
}

constexpr char kUsage[] =
    "Usage: vitrelle [FILE...]\n"
    "The desktop program of Vitrelle (ヴィトレル): type lines of text, choose the font, fills, outlines\n"
    "or shadows and the layout, and save the image as a transparent PNG or copy it.\n"
    "\n"
    "A profile export file (.vitrprof) given as FILE, as a path or a file:// address, opens the\n"
    "import dialog for its profiles once the window is up. Any other file is reported, and the\n"
    "program starts as usual.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "      --         take every later argument as a FILE\n"
    "\n"
    "Settings and profiles are kept in $XDG_CONFIG_HOME/Quillmere/ヴィトレル(x64)/ (~/.config when\n"
    "unset), shared with vitrelle-render, which makes the same images on the command line.\n";

// --help and --version answer on the terminal, display or not; anything after "--" is a file.
int AnswerInformationOptions(int argc, char** argv)
{
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vitrelle %s\n", vitrelle::kVersionText);
            return 0;
        }
    }
    return -1;
}

// The files named on the command line (after Qt took its own options). An option of ours would
// have been answered already, so anything else that looks like one is a mistake; after "--"
// every argument is a file. Nothing on an unknown option.
std::optional<QStringList> FileArguments(const QStringList& arguments)
{
    QStringList files;
    bool options = true;
    for (const QString& argument : arguments) {
        if (options && argument == QStringLiteral("--")) {
            options = false;
        } else if (options && argument.startsWith(u'-') && argument.size() > 1) {
            std::fprintf(stderr, "vitrelle: unknown option %s (vitrelle --help lists them)\n",
                         argument.toLocal8Bit().constData());
            return std::nullopt;
        } else {
            files << argument;
        }
    }
    return files;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const int answered = AnswerInformationOptions(argc, argv); answered >= 0)
        return answered;
    if (!DisplayReachable()) {
        std::fputs(
            "vitrelle: there is no display to show the window on (DISPLAY or WAYLAND_DISPLAY is unset or\n"
            "cannot be reached). Start it from a desktop session, or use vitrelle-render on the command line.\n",
            stderr);
        return 1;
    }
    QApplication qtApp(argc, argv);
    vitrelle::LimitPaintHelpers();
    // Japanese when the user's languages ask for it, English otherwise.
    vitrelle::InstallUiLanguage(vitrelle::SystemUiLanguage());
    const std::optional<QStringList> files = FileArguments(QApplication::arguments().mid(1));
    if (!files) {
        return 2;
    }
    vitrelle::CVitrelleApp app;
    if (!app.InitInstance(*files)) {
        return 1;
    }
    const int exitCode = QApplication::exec();
    return app.ExitInstance(exitCode);
}
