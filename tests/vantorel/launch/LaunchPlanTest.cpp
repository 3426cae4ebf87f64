// What a launch decides before anything starts: the image, the emulator, its arguments.
#include "LaunchFixtures.h"
#include "launch/Launch.h"
#include "shell/IniFile.h"
#include "shell/Platforms.h"

using namespace fixtures;

namespace {

// Overrides OnBox so each message box is kept as "caption|text" in boxes, letting a test check
// that planning showed none.
class LaunchPlan : public CatalogFolderTest {
protected:
    void OnBox(const QString &t, const QString &c, int) override { boxes << c + "|" + t; }
    QStringList boxes;
};

TEST_F(LaunchPlan, GetISOTakesTheFirstExtensionOfTheListThatMatches)
{
    const QString f = AppDir + "TEMP/disc";
    // All five files sit in one folder, so each case below shows that the order of the extension
    // list decides the pick, not file names or folder order: "gdi;cdi;iso" gives b.gdi, although
    // a.cdi sorts before it.
    for (const char *n : {"game.bin", "game.cue", "b.gdi", "a.cdi", "x.ISO"})
        WriteFile(f + "/" + n, "x");
    // A case is the folder searched, the semicolon list of extensions, and the expected path, or
    // empty when nothing in the list fits. A folder given with a trailing slash still yields one
    // slash in the result.
    struct Case {
        QString folder, list, want;
    } cases[] = {
        {f, "cue;bin", f + "/game.cue"},
        {f + "/", "bin;cue", f + "/game.bin"},
        {f, "gdi;cdi;iso", f + "/b.gdi"},       // a gdi beats a cdi listed after it
        {f, "img;iso", f + "/x.ISO"},           // letter case of the extension ignored
        {f, "iso;img", f + "/x.ISO"},
        {f, "ccd;mds", ""},                      // nothing of the list
        {f, " cue", ""},                         // pieces are not trimmed
        {AppDir + "TEMP/missing", "cue", ""},
        {f, "", ""},
    };
    // The list is printed on failure to tell the cases apart.
    for (const Case &c : cases)
        EXPECT_EQ(GetISO(c.folder, c.list), c.want) << c.list.toStdString();
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(LaunchPlan, PlaceholdersKeyNamesAndKeyScripts)
{
    // AppDir ends in a slash and %APP% expands without it, so %APP% is expected as AppDir less its
    // last character, while %DOSCNF%, %DOS% and %GAMES% are built under AppDir.
    const QString app = AppDir.chopped(1);
    EXPECT_EQ(ExpandArgs("-c \"%DOSCNF%\" %APP% %DOS%/x %GAMES% %APP%"),
              "-c \"" + AppDir + "CFG/dosbox.conf\" " + app + " " + AppDir + "UTILS/DOS/x " + AppDir + "ROMs/DOS " + app);
    // Lower-case %app% and the unknown %IMG% come back untouched.
    EXPECT_EQ(ExpandArgs("%app% %IMG%"), "%app% %IMG%"); // case-sensitive, only the four

    // KeyCode ignores letter case; names it does not know, SHIFT among them, and the empty name
    // give 0.
    for (auto [name, code] : {std::pair{"ALT", 18}, {"alt", 18}, {"Ctrl", 17}, {"ENTER", 13}, {"esc", 27}, {"SHIFT", 0}, {"", 0}})
        EXPECT_EQ(KeyCode(name), code) << name;

    QString error;
    // Blanks around the whole script are accepted. T5 becomes a Wait of 500, so the number after T
    // counts tenths of a second (5 × 100 ms); N becomes a Paste step with value 0.
    const QVector<TKeyStep> steps = ParseKeyScript(" T5,+ALT,-ALT,+ENTER,-ENTER,+ENTER,-ENTER,T5,N,+ENTER,-ENTER ", &error);
    // Each pair is the step's kind and value, in script order.
    const QVector<std::pair<TKeyStep::Kind, int>> want = {
        {TKeyStep::Wait, 500}, {TKeyStep::Down, 18}, {TKeyStep::Up, 18}, {TKeyStep::Down, 13}, {TKeyStep::Up, 13},
        {TKeyStep::Down, 13},  {TKeyStep::Up, 13},   {TKeyStep::Wait, 500}, {TKeyStep::Paste, 0}, {TKeyStep::Down, 13},
        {TKeyStep::Up, 13}};
    // ASSERT here so the index loop below never reads past either vector.
    ASSERT_EQ(steps.size(), want.size());
    for (int i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].kind, want[i].first) << i;
        EXPECT_EQ(steps[i].value, want[i].second) << i;
    }
    // The same error string is passed to the next call.
    EXPECT_TRUE(error.isEmpty());

    // A T step without a number ends the script there, with a complaint.
    const QVector<TKeyStep> cut = ParseKeyScript("+ALT,Tx,-ALT", &error);
    // Parsing stops at the bad step: +ALT before Tx is kept and -ALT after it is dropped.
    ASSERT_EQ(cut.size(), 1);
    EXPECT_EQ(cut[0].kind, TKeyStep::Down);
    // The complaint quotes the step that failed.
    EXPECT_EQ(error, QStringLiteral("Шаг «Tx» сценария клавиш: после T нужна пауза целым числом десятых долей секунды"));
}

TEST_F(LaunchPlan, EmulatorImageAndArgumentsPerPlatform)
{
    // The plan reads this separate settings file, passed to PlanLaunch, rather than the program's
    // settings.
    IniFile ini(AppDir + "p.ini");
    // Registers an emulator in section lvEmu<code>: Name makes it the default, and the _Exe, _Cmd
    // and _UseCDEmu keys (the V of the case names) are prefixed with that name.
    auto emu = [&](const QString &code, const QString &name, const QString &exe, const QString &cmd, bool cd) {
        ini.WriteString("lvEmu" + code, "Name", name);
        ini.WriteString("lvEmu" + code, name + "_Exe", exe);
        ini.WriteString("lvEmu" + code, name + "_Cmd", cmd);
        ini.WriteBool("lvEmu" + code, name + "_UseCDEmu", cd);
    };
    emu("PSX", "ePSXe", "epsxe", "-nogui", true);
    emu("DC", "nullDC", "nulldc", "", false);
    emu("GEN", "Kega Fusion", "Fusion", "-fullscreen", false);
    emu("SMS", "Meka", "meka", "", false);
    emu("PS2", "pcsx2", "pcsx2", "--nogui", true);
    emu("WII", "Dolphin", "dolphin", "-e", true);
    emu("DOS", "DOSBox", "dosbox", "-conf \"%DOSCNF%\"", true);
    emu("NES", "fceux", "fceux", "", false);
    // A second NES emulator that only the open-with hint of the last case picks.
    ini.WriteString("lvEmuNES", "other_Exe", "other");
    ini.WriteString("lvEmuNES", "other_Cmd", "--fast");
    // Use sends a platform to another section; GG goes to SMS and SMS on to GEN, so the GG case
    // shows the chain is followed past its first step.
    ini.WriteString("lvEmuGG", "Use", "SMS");
    ini.WriteString("lvEmuSMS", "Use", "GEN");

    const QString t = AppDir + "TEMP/";
    for (const char *n : {"psx/game.cue", "psx/game.bin", "dc/a.cdi", "dc/b.gdi", "scd/s.iso", "gc/g.iso"})
        WriteFile(t + n, "x");
    // The mount command and extension list carry blanks around them; the PSX case shows the
    // command split into -mount and 0,<image>, quotes dropped and the blanks ignored.
    TCDEmu cd;
    cd.app = "/opt/mounter";
    cd.mount = " -mount 0,\"%IMG%\" ";
    cd.exts = " cue;bin ";

    // Expected plan per case: the emulator section and name, the image, whether it is mounted and
    // with what arguments, the program under EMU and its arguments.
    struct Case {
        const char *what;
        int platform;
        QString game, hint;
        QString emuCode, emu, image;
        bool mount;
        QStringList mountArgs;
        QString program;
        QStringList args;
    } cases[] = {
        {"PSX cue mounted, no game argument", 8, t + "psx", "", "PSX", "ePSXe", t + "psx/game.cue", true,
         {"-mount", "0," + t + "psx/game.cue"}, "PSX/ePSXe/epsxe", {"-nogui"}},
        {"DC prefers gdi", 18, t + "dc", "", "DC", "nullDC", t + "dc/b.gdi", false, {}, "DC/nullDC/nulldc", {t + "dc/b.gdi"}},
        {"GG through SMS to GEN", 17, t + "g.gg", "", "GEN", "Kega Fusion", t + "g.gg", false, {},
         "GEN/Kega Fusion/Fusion", {"-fullscreen", t + "g.gg"}},
        {"SCD on Fusion: -scd, no game", 10, t + "scd", "", "GEN", "Kega Fusion", t + "scd/s.iso", false, {},
         "GEN/Kega Fusion/Fusion", {"-scd", "-fullscreen"}},
        {"PS2 with V: no mount, no game", 11, t + "p.iso", "", "PS2", "pcsx2", t + "p.iso", false, {}, "PS2/pcsx2/pcsx2", {"--nogui"}},
        {"GC on WII's emulator, V set", 19, t + "gc", "", "WII", "Dolphin", "", false, {}, "", {}}, // cue;bin finds no iso
        {"DOS: config path as one argument, then the game", 24, t + "d/GAME.EXE", "", "DOS", "DOSBox", t + "d/GAME.EXE", false,
         {}, "DOS/DOSBox/dosbox", {"-conf", AppDir + "CFG/dosbox.conf"}},
        {"open-with beats the default", 1, t + "m.nes", "other", "NES", "other", t + "m.nes", false, {}, "NES/other/other",
         {"--fast", t + "m.nes"}},
    };
    for (const Case &c : cases) {
        // Every failure below is labelled with the case's description.
        SCOPED_TRACE(c.what);
        const TLaunchPlan p = PlanLaunch(c.platform, c.game, c.hint, ini, cd);
        EXPECT_EQ(SysCode(p.emuPlatform), c.emuCode);
        EXPECT_EQ(p.emu, c.emu);
        EXPECT_EQ(p.game, c.image);
        // When no image is found the rest of the plan is not compared.
        if (c.image.isEmpty())
            continue;
        EXPECT_EQ(p.mount, c.mount);
        EXPECT_EQ(p.mountArgs, c.mountArgs);
        // The program path is AppDir + EMU/<code>/<name>/<exe>.
        EXPECT_EQ(p.program, AppDir + "EMU/" + c.program);
        EXPECT_EQ(p.args, c.args);
    }

    // Without V a PSX folder of cue and bin has no iso or img: nothing to start.
    ini.WriteBool("lvEmuPSX", "ePSXe_UseCDEmu", false);
    // With V off the cue;bin list no longer applies, and the folder has neither iso nor img, so
    // the plan has no game.
    EXPECT_TRUE(PlanLaunch(8, t + "psx", "", ini, cd).game.isEmpty());
    // DOS with V set: the game path is not passed (the emulator reads the drive).
    EXPECT_EQ(PlanLaunch(24, t + "d/GAME.EXE", "", ini, cd).args, (QStringList{"-conf", AppDir + "CFG/dosbox.conf"}));
    // With V off DOSBox gets the game path after the config arguments.
    ini.WriteBool("lvEmuDOS", "DOSBox_UseCDEmu", false);
    EXPECT_EQ(PlanLaunch(24, t + "d/GAME.EXE", "", ini, cd).args,
              (QStringList{"-conf", AppDir + "CFG/dosbox.conf", t + "d/GAME.EXE"}));
}

// A game path is one argument whatever it holds: blanks, quotes, $, ;, a leading -, placeholders.
TEST_F(LaunchPlan, HostileGamePathsStayOneArgument)
{
    // One NES emulator whose command has the quoted argument "b c", which must come through as one
    // argument.
    IniFile ini(AppDir + "p.ini");
    ini.WriteString("lvEmuNES", "Name", "n");
    ini.WriteString("lvEmuNES", "n_Cmd", "-a \"b c\"");
    for (const QString &name : {QString("a b.nes"), QString("q\"uo\"te.nes"), QString("$(touch x);rm -rf ~.nes"),
                                QString("-version"), QString("%APP% \"\"\" .nes"), QString("tab\there.nes")}) {
        const QString game = AppDir + "TEMP/" + name;
        // An empty TCDEmu means no mounting.
        const TLaunchPlan p = PlanLaunch(1, game, "", ini, {});
        // The command is split on its own quotes, but the game path is appended as a single
        // element, so blanks, quotes, shell syntax, a leading - or a placeholder in it are never
        // split or expanded.
        EXPECT_EQ(p.args, (QStringList{"-a", "b c", game})) << name.toStdString();
    }
}

} // namespace
