/*
 * Describes the DOSBox settings the program edits as a fixed table, and reads and writes them,
 * together with the [autoexec] part, in a dosbox.conf file. DOSBoxKeys gives each key its section,
 * name, kind, default and hint. controlName turns a key into the name of its edit control, and
 * that name is the hash key that ReadDOSBoxValues fills and WriteDOSBoxValues reads. A write first
 * cuts off the [autoexec] tail, lets IniFile set the keys in a working copy, then appends the
 * autoexec lines and writes the file in one go. ReadAutoexec returns just the lines after the
 * first [autoexec] header.
 */
#include "launch/DOSBoxConf.h"
#include "Func.h"
#include "shell/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {
// Choice lists shared by several keys below; Dma serves both the dma and the hdma key of the sound
// blaster.
const QStringList Rates{"44100", "48000", "32000", "22050", "16000", "11025", "8000", "49716"};
const QStringList Serial{"dummy", "disabled", "modem", "nullmodem", "directserial"};
const QStringList Dma{"1", "5", "0", "3", "6", "7"};

TDOSBoxKey B(const char *s, const char *k, const char *def, const char *hint)
{
    return {s, k, TDOSBoxKey::Bool, def, {}, 0, 0, hint};
}
TDOSBoxKey C(const char *s, const char *k, const char *def, QStringList choices, const char *hint)
{
    return {s, k, TDOSBoxKey::Choice, def, std::move(choices), 0, 0, hint};
}
TDOSBoxKey I(const char *s, const char *k, const char *def, int min, int max, const char *hint)
{
    return {s, k, TDOSBoxKey::Int, def, {}, min, max, hint};
}
TDOSBoxKey E(const char *s, const char *k, TDOSBoxKey::Kind kind, const char *def, const char *hint)
{
    return {s, k, kind, def, {}, 0, 0, hint};
}
// Upper bound for integer keys that have no real limit of their own.
constexpr int Big = 1000000;
} // namespace

QString TDOSBoxKey::controlName() const
{
    // Bool keys get "chk", Choice keys "cbb", and every other kind (Int, File, Folder, Text)
    // "edt". The section is upper-cased and the key kept as is, so sdl/fullscreen gives
    // "chkSDLfullscreen" and cpu/cycleup gives "edtCPUcycleup".
    const char *prefix = kind == Bool ? "chk" : kind == Choice ? "cbb" : "edt";
    return QLatin1String(prefix) + section.toUpper() + key;
}

const QVector<TDOSBoxKey> &DOSBoxKeys()
{
    // Built once on the first call, so the returned reference stays valid for the program's life.
    // Both reading and writing walk the keys in this order.
    static const QVector<TDOSBoxKey> keys = {
        B("sdl", "fullscreen", "false", "Start dosbox directly in fullscreen."),
        B("sdl", "fulldouble", "false", "Use double buffering in fullscreen."),
        C("sdl", "fullresolution", "original", {"original", "desktop", "fixed size"}, "What resolution to use for fullscreen."),
        C("sdl", "windowresolution", "original", {"original", "desktop", "fixed size"}, "Scale the window to this size if the output device supports hardware scaling."),
        C("sdl", "output", "surface", {"surface", "overlay", "opengl", "openglnb", "ddraw"}, "What video system to use for output."),
        B("sdl", "autolock", "true", "Mouse will automatically lock, if you click on the screen."),
        I("sdl", "sensitivity", "100", 1, 1000, "Mouse sensitivity."),
        B("sdl", "waitonerror", "true", "Wait before closing the console if dosbox has an error."),
        C("sdl", "priority", "higher,normal", {"higher,normal", "lowest", "lower", "normal", "higher", "highest", "pause"}, "Priority levels for dosbox: focused,minimized."),
        E("sdl", "mapperfile", TDOSBoxKey::File, "mapper.map", "File used to load/save the key/event mappings from."),
        B("sdl", "usescancodes", "true", "Avoid usage of symkeys, might not work on all operating systems."),
        E("dosbox", "language", TDOSBoxKey::File, "", "Select another language file."),
        C("dosbox", "machine", "svga_s3", {"hercules", "cga", "tandy", "pcjr", "ega", "vgaonly", "svga_s3", "svga_et3000", "svga_et4000", "svga_paradise", "vesa_nolfb", "vesa_oldvbe"}, "The type of machine tries to emulate."),
        E("dosbox", "captures", TDOSBoxKey::Folder, "capture", "Directory where things like wave, midi, screenshot get captured."),
        I("dosbox", "memsize", "16", 1, Big, "Amount of memory DOSBox has in megabytes."),
        I("render", "frameskip", "0", 0, Big, "How many frames DOSBox skips before drawing one."),
        B("render", "aspect", "false", "Do aspect correction, if your output method doesn't support scaling this can slow things down!"),
        C("render", "scaler", "normal2x", {"none", "normal2x", "normal3x", "tv2x", "tv3x", "rgb2x", "rgb3x", "scan2x", "scan3x", "advmame2x", "advmame3x", "advinterp2x", "advinterp3x", "2xsai", "super2xsai", "supereagle", "hq2x", "hq3x"}, "Scaler used to enlarge/enhance low resolution modes."),
        C("cpu", "core", "auto", {"auto", "simple", "normal", "dynamic"}, "CPU Core used in emulation."),
        C("cpu", "cputype", "auto", {"auto", "386", "386_slow", "486_slow", "pentium_slow", "386_prefetch"}, "CPU Type used in emulation."),
        C("cpu", "cycles", "auto", {"auto", "max", "fixed"}, "Amount of instructions DOSBox tries to emulate each millisecond."),
        I("cpu", "cycleup", "10", 0, Big, "Amount of cycles to increase with keycombo."),
        I("cpu", "cycledown", "20", 0, Big, "Amount of cycles to decrease with keycombo."),
        B("mixer", "nosound", "false", "Enable silent mode, sound is still emulated though."),
        C("mixer", "rate", "44100", Rates, "Mixer sample rate, setting any device's rate higher than this will probably lower their sound quality."),
        C("mixer", "blocksize", "1024", {"1024", "2048", "4096", "8192", "512", "256"}, "Mixer block size, larger blocks might help sound stuttering but sound will also be more lagged."),
        I("mixer", "prebuffer", "20", 0, Big, "How many milliseconds of data to keep on top of the blocksize."),
        C("midi", "mpu401", "intelligent", {"intelligent", "uart", "none"}, "Type of MPU-401 to emulate."),
        C("midi", "mididevice", "default", {"default", "win32", "alsa", "oss", "coreaudio", "coremidi", "none"}, "Device that will receive the MIDI data from MPU-401."),
        E("midi", "midiconfig", TDOSBoxKey::Text, "", "Special configuration options for the device driver."),
        C("sblaster", "sbtype", "sb16", {"sb1", "sb2", "sbpro1", "sbpro2", "sb16", "gb", "none"}, "Type of Soundblaster to emulate."),
        C("sblaster", "sbbase", "220", {"220", "240", "260", "280", "2a0", "2c0", "2e0", "300"}, "The IO address of the soundblaster."),
        C("sblaster", "irq", "7", {"7", "5", "3", "9", "10", "11", "12"}, "The IRQ number of the soundblaster."),
        C("sblaster", "dma", "1", Dma, "The DMA number of the soundblaster."),
        C("sblaster", "hdma", "5", Dma, "The High DMA number of the soundblaster."),
        B("sblaster", "sbmixer", "true", "Allow the soundblaster mixer to modify the DOSBox mixer."),
        C("sblaster", "oplmode", "auto", {"auto", "cms", "opl2", "dualopl2", "opl3", "opl3gold", "none"}, "Type of OPL emulation."),
        C("sblaster", "oplemu", "default", {"default", "compat", "fast"}, "Provider for the OPL emulation."),
        C("sblaster", "oplrate", "44100", {"44100", "49716", "48000", "32000", "22050", "16000", "11025", "8000"}, "Sample rate of OPL music emulation."),
        B("gus", "gus", "false", "Enable the Gravis Ultrasound emulation."),
        C("gus", "gusrate", "44100", Rates, "Sample rate of Ultrasound emulation."),
        C("gus", "gusbase", "240", {"240", "220", "260", "280", "2a0", "2c0", "2e0", "300"}, "The IO base address of the Gravis Ultrasound."),
        C("gus", "gusirq", "5", {"5", "3", "7", "9", "10", "11", "12"}, "The IRQ number of the Gravis Ultrasound."),
        C("gus", "gusdma", "3", {"3", "0", "1", "5", "6", "7"}, "The DMA channel of the Gravis Ultrasound."),
        E("gus", "ultradir", TDOSBoxKey::Folder, "C:\\ULTRASND", "Path to Ultrasound directory. In this directory there should be a MIDI directory that contains the patch files for GUS playback."),
        B("speaker", "pcspeaker", "true", "Enable PC-Speaker emulation."),
        C("speaker", "pcrate", "44100", Rates, "Sample rate of the PC-Speaker sound generation."),
        C("speaker", "tandy", "auto", {"auto", "on", "off"}, "Enable Tandy Sound System emulation."),
        C("speaker", "tandyrate", "44100", Rates, "Sample rate of the Tandy 3-Voice generation."),
        B("speaker", "disney", "true", "Enable Disney Sound Source emulation."),
        C("joystick", "joysticktype", "auto", {"auto", "2axis", "4axis", "4axis_2", "fcs", "ch"}, "Type of joystick to emulate."),
        B("joystick", "timed", "true", "Enable timed intervals for axis."),
        B("joystick", "autofire", "false", "Continuously fires as long as you keep the button pressed."),
        B("joystick", "swap34", "false", "Swap the 3rd and the 4th axis."),
        B("joystick", "buttonwrap", "false", "Enable button wrapping at the number of emulated buttons."),
        C("serial", "serial1", "dummy", Serial, "Set type of device connected to com port."),
        C("serial", "serial2", "dummy", Serial, "Set type of device connected to com port."),
        C("serial", "serial3", "disabled", Serial, "Set type of device connected to com port."),
        C("serial", "serial4", "disabled", Serial, "Set type of device connected to com port."),
        B("dos", "xms", "true", "Enable XMS support."),
        C("dos", "ems", "true", {"true", "emsboard", "emm386", "false"}, "Enable EMS support."),
        B("dos", "umb", "true", "Enable UMB support."),
        C("dos", "keyboardlayout", "auto", {"auto", "none"}, "Language code of the keyboard layout (or none)."),
        B("ipx", "ipx", "false", "Enable ipx over UDP/IP emulation."),
    };
    return keys;
}

QString DOSBoxConfFile()
{
    // The path is AppDir with the relative part appended directly, so AppDir's own trailing
    // separator decides the joined form.
    return AppDir + QStringLiteral("CFG/dosbox.conf");
}

QHash<QString, QString> ReadDOSBoxValues(const QString &file)
{
    // The result has one entry per table key, named by controlName, and each key falls back to its
    // table default.
    const IniFile ini(file);
    QHash<QString, QString> values;
    for (const TDOSBoxKey &k : DOSBoxKeys())
        values.insert(k.controlName(), ini.ReadString(k.section, k.key, k.def));
    return values;
}

namespace {
QByteArray Load(const QString &file)
{
    QFile f(file);
    // Any open failure becomes an EVantorel carrying the path and Qt's error text.
    if (!f.open(QIODevice::ReadOnly))
        throw EVantorel(QCoreApplication::translate("DOSBoxConf", "не удалось открыть %1: %2").arg(file, f.errorString()));
    return f.readAll();
}

// Start of the first line that is "[autoexec]" (blanks around it allowed), -1 when none.
// Read on the file's bytes: the lines before it are kept as they are, in any encoding.
qsizetype AutoexecLine(const QByteArray &text, qsizetype *bodyStart)
{
    // a byte order mark is no part of the first line (the settings reader drops it too)
    qsizetype at = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // The <= lets a last line with no newline be checked too; empty text is checked as one empty
    // line.
    while (at <= text.size()) {
        qsizetype end = text.indexOf('\n', at);
        const qsizetype lineEnd = end < 0 ? text.size() : end;
        // Trimming and lower-casing make the match loose: "  [AutoExec]\r" counts, because trimmed
        // also drops the carriage return of a CRLF line.
        if (text.mid(at, lineEnd - at).trimmed().toLower() == "[autoexec]") {
            if (bodyStart)
                *bodyStart = end < 0 ? text.size() : end + 1;
            return at;
        }
        if (end < 0)
            break;
        at = end + 1;
    }
    return -1;
}
} // namespace

QString ReadAutoexec(const QString &file)
{
    // Before the first save there is no file yet: nothing to run, and nothing worth a box.
    if (!QFileInfo::exists(file))
        return QString();
    const QByteArray text = Load(file);
    qsizetype body = 0;
    // A file with no header has no autoexec lines, and this gives the same empty result as a
    // missing file.
    if (AutoexecLine(text, &body) < 0)
        return QString();
    // Only the body is decoded, as UTF-8; the bytes before the header are never turned into text
    // here.
    QString rest = QString::fromUtf8(text.mid(body));
    // a carriage return alone ends a line too: the lines are written back with "\n"
    rest.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    rest.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // One trailing newline is dropped because the writer adds it back. For example, a body of
    // "mount c .\nc:\n" reads as "mount c .\nc:" and is written again unchanged.
    if (rest.endsWith(QLatin1Char('\n')))
        rest.chop(1);
    return rest;
}

void WriteDOSBoxValues(const QString &file, const QHash<QString, QString> &values, const QString &autoexec)
{
    // The keys go into a working copy beside the file; the file itself is replaced once, whole.
    const QString work = QFileInfo(file).absolutePath() + QStringLiteral("/.") + QFileInfo(file).fileName()
        + QStringLiteral(".edit");
    QDir().mkpath(QFileInfo(file).absolutePath());
    // A copy left by an earlier run is removed, so none of its contents get mixed into this one.
    QFile::remove(work);
    // Without its [autoexec] part first, so a section the file lacks is not added after it. The
    // bytes go through untouched: a comment in another encoding stays as the user wrote it.
    QByteArray text = QFileInfo::exists(file) ? Load(file) : QByteArray();
    const qsizetype at = AutoexecLine(text, nullptr);
    if (at >= 0)
        text.truncate(at);
    // The copy now holds everything up to the header, byte for byte; a failed write stops here,
    // before anything else on disk is touched.
    if (!WriteAtomically(work, text))
        throw EVantorel(QCoreApplication::translate("DOSBoxConf", "не удалось записать %1").arg(work));
    // Removes the working copy on every way out of this function, including the throws from Load
    // and the final write.
    struct Cleanup {
        QString path;
        ~Cleanup() { QFile::remove(path); }
    } cleanup{work};
    {
        IniFile ini(work);
        for (const TDOSBoxKey &k : DOSBoxKeys())
            ini.WriteString(k.section, k.key, values.value(k.controlName(), k.def));
    }
    // Trimming removes the blank lines that come before and after the settings, so exactly one
    // empty line then separates them from the header.
    text = Load(work).trimmed();
    text += "\n\n[autoexec]\n";
    // With empty autoexec text, the file ends with the bare "[autoexec]\n" line, and ReadAutoexec
    // then returns an empty string.
    if (!autoexec.isEmpty())
        text += autoexec.toUtf8() + '\n';
    if (!WriteAtomically(file, text))
        throw EVantorel(QCoreApplication::translate("DOSBoxConf", "не удалось записать %1: %2").arg(file, QString::fromLocal8Bit(strerror(errno))));
}
