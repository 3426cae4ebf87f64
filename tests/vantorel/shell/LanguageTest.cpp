// The window speaks Russian throughout: Qt's own buttons, and the caption the window system shows.
#include "shell/QtTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Builds a Yes/No question box that is never shown and reads the label of one of its standard
// buttons, so the result reflects whatever Qt translator is installed at the moment of the call.
QString ButtonText(QMessageBox::StandardButton which)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Вопрос"), QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No);
    // Callers pass only Yes or No, the two buttons the box holds. Qt marks shortcut keys with '&',
    // so every '&' is removed and the label can be compared with a plain word whichever letter the
    // catalogue marks.
    return box.button(which)->text().remove(QLatin1Char('&'));
}

TEST(Language, QuestionButtonsAreRussianOnceQtsCatalogueIsLoaded)
{
    // The Russian catalogue is looked for in Qt's own translations folder, and the test is skipped
    // rather than failed where it is not installed.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(folder + QStringLiteral("/qtbase_ru.qm")))
        GTEST_SKIP() << "qtbase_ru.qm is not installed in " << folder.toStdString()
                     << " (Debian package qt6-translations-l10n)";
    // Guards against a translator left installed by an earlier test, which would make the Russian
    // checks below prove nothing.
    ASSERT_EQ(ButtonText(QMessageBox::Yes), QStringLiteral("Yes")); // nothing loaded yet
    // The call with no argument must find the catalogue whose presence was checked above.
    ASSERT_TRUE(LoadQtTranslation());
    EXPECT_EQ(ButtonText(QMessageBox::Yes), QStringLiteral("Да"));
    EXPECT_EQ(ButtonText(QMessageBox::No), QStringLiteral("Нет"));
    // Unloading puts Qt's built-in English back for the tests that follow in the same process.
    UnloadQtTranslation();
    EXPECT_EQ(ButtonText(QMessageBox::Yes), QStringLiteral("Yes"));
}

TEST(Language, MissingCatalogueKeepsQtsEnglishQuietly)
{
    QTemporaryDir empty;
    // An empty temporary folder holds no catalogue. The loader reports this only through its false
    // return: no exception, and the labels stay English.
    EXPECT_FALSE(LoadQtTranslation(empty.path()));
    EXPECT_EQ(ButtonText(QMessageBox::Yes), QStringLiteral("Yes"));
}

// Reads the window's _NET_WM_NAME property as UTF-8 and returns an empty string when the property
// cannot be read.
QString WindowName(Display *dpy, Window w)
{
    const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    QString name;
    // The length 1024 counts 32-bit units, so up to 4096 bytes of caption are fetched. Passing
    // False leaves the property on the window.
    if (XGetWindowProperty(dpy, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success && data) {
        // For an 8-bit UTF8_STRING property, count is the number of bytes, so it serves as the
        // string length.
        name = QString::fromUtf8(reinterpret_cast<const char *>(data), int(count));
        XFree(data);
    }
    return name;
}

// Names of the mapped top-level windows of process `pid`.
QStringList ShownWindowNames(Display *dpy, qint64 pid)
{
    QStringList names;
    // _NET_WM_PID ties a top-level window to the process that created it. It is what picks out the
    // launched program's windows among all the windows on the server.
    const Atom wmPid = XInternAtom(dpy, "_NET_WM_PID", False);
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    // Only direct children of the root are examined. The bare server started below runs no window
    // manager, so the program's top-level windows sit there. If the query fails, the list is
    // empty.
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n))
        return names;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes attrs;
        // Windows that are not viewable are skipped, so a window counts only once it is actually
        // shown. This is what makes the caller's loop wait for the window to appear.
        if (!XGetWindowAttributes(dpy, children[i], &attrs) || attrs.map_state != IsViewable)
            continue;
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(dpy, children[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
                == Success
            && data) {
            // Xlib hands back format-32 items as C longs, so reading a long has the right width on
            // 64-bit systems too. count == 1 rejects a property that carries no item.
            if (count == 1 && *reinterpret_cast<long *>(data) == pid)
                names << WindowName(dpy, children[i]);
            XFree(data);
        }
    }
    if (children)
        XFree(children);
    return names;
}

// The caption as the window system shows it, from the real program on a private X server.
TEST(Language, WindowSystemShowsTheExactCaption)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "no Xvfb";
    QProcess xvfb;
    // With -displayfd 1, Xvfb picks a free display number and writes it to its standard output,
    // which QProcess captures. -nolisten tcp keeps the server local, and the screen is 1280x720 at
    // 24-bit depth.
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                        QStringLiteral("1280x720x24")});
    ASSERT_TRUE(xvfb.waitForStarted());
    QByteArray number;
    // Reads output until a newline ends the number, or until 20 seconds pass with nothing to read.
    // For example, the output "99\n" gives the display ":99".
    while (!number.contains('\n') && xvfb.waitForReadyRead(20000))
        number += xvfb.readAllStandardOutput();
    ASSERT_FALSE(number.trimmed().isEmpty());
    const QByteArray display = ":" + number.trimmed();

    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("Vantorel"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTOREL_BIN), exe));
    // The copy gets the original's permission bits, execute bits included, so it can be started.
    QFile::setPermissions(exe, QFile::permissions(QStringLiteral(VANTOREL_BIN)));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The key includes this test process's pid, so two test runs at once use different keys.
    env.insert(QStringLiteral("VANTOREL_INSTANCE_KEY"), QStringLiteral("VantorelCaption-%1").arg(QCoreApplication::applicationPid()));
    // Forces the xcb platform, so the window goes to the private X server even when the
    // environment names another platform.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    p.setProcessEnvironment(env);
    p.start(exe, {});
    ASSERT_TRUE(p.waitForStarted());

    // The test opens its own connection to the same display to inspect the windows there.
    Display *dpy = XOpenDisplay(display.constData());
    ASSERT_NE(dpy, nullptr);
    QStringList names;
    QElapsedTimer t;
    t.start();
    // Polls about every 100 ms for up to 60 seconds and stops early if the program exits.
    // waitForFinished(100) doubles as the pause between polls.
    while (names.isEmpty() && t.elapsed() < 60000 && p.state() == QProcess::Running) {
        p.waitForFinished(100);
        names = ShownWindowNames(dpy, p.processId());
    }
    // Everything is torn down before the assertions, because a failing ASSERT returns from the
    // test and would otherwise leave the program and the server running.
    XCloseDisplay(dpy);
    p.kill();
    p.waitForFinished();
    xvfb.kill();
    xvfb.waitForFinished();
    ASSERT_FALSE(names.isEmpty()) << "no window shown; " << p.readAllStandardError().toStdString();
    // The comparison is on the whole list: exactly one shown window with exactly this caption.
    EXPECT_EQ(names, QStringList{QStringLiteral("Vantorel v.1.16")});
}

} // namespace
