/*
 * Judges whether the header bytes at offset `base` of an image look valid, through StandardTest
 * and SatelliteTest. Both consult special-case matchers first; these accept by a listed product
 * code, a fixed byte signature or a listed title. Range checks on the header fields come only
 * after them. A special HiROM or LoROM match makes StandardTest accept and SatelliteTest reject,
 * while SatelliteSpecialMatch counts for SatelliteTest alone. All offsets are relative to base,
 * and every byte is read through SnesBytes::At or Word.
 */
#include "snes/SnesHeader.h"

namespace kest {

namespace {

// One required byte: the value that must sit at base + off.
struct ByteCheck {
    uint8_t off;
    uint8_t value;
};

struct Signature {
    // All checks must hold, but only the first `count` are read, so a three-check entry leaves the
    // fourth slot unused.
    ByteCheck checks[4];
    int count;
};

// A title compared over exactly `length` characters at 0x10, optionally with one more byte
// that must (or, with `unless`, must not) hold one of two values.
struct TitleRule {
    const char *text;
    uint8_t length;
    struct {
        // off -1 means no extra byte is checked, and v2 -1 means only v1 counts; off is relative
        // to base. In the tables, {0x25, 0xFD, -1} fills off, v1 and v2, {0x29, 0x4F} leaves v2 at
        // -1, and a fourth value true sets unless.
        int16_t off = -1;
        int16_t v1 = -1;
        int16_t v2 = -1;
        bool unless = false;
    } cond;
};

bool SignatureHolds(const SnesBytes &img, std::size_t base, const Signature &sig)
{
    for (int i = 0; i < sig.count; ++i)
        if (img.At(base + sig.checks[i].off) != sig.checks[i].value)
            return false;
    return true;
}

bool TitleRuleHolds(const SnesBytes &img, std::size_t base, const TitleRule &rule)
{
    // Only the first `length` bytes of the text are compared; the image needs no terminator, and
    // length may stop short of the text.
    if (!img.Equals(base + hdr::kTitle, rule.text, rule.length))
        return false;
    if (rule.cond.off < 0)
        return true;
    uint8_t v = img.At(base + std::size_t(rule.cond.off));
    // Example: {0x25, 0xFD, 0x20} holds when byte 0x25 is 0xFD or 0x20; with unless set, that same
    // hit makes the rule fail.
    bool hit = v == rule.cond.v1 || (rule.cond.v2 >= 0 && v == rule.cond.v2);
    return rule.cond.unless ? !hit : hit;
}

template <std::size_t N>
bool AnySignature(const SnesBytes &img, std::size_t base, const Signature (&sigs)[N])
{
    for (const Signature &s : sigs)
        if (SignatureHolds(img, base, s))
            return true;
    return false;
}

template <std::size_t N>
bool AnyTitle(const SnesBytes &img, std::size_t base, const TitleRule (&rules)[N])
{
    for (const TitleRule &r : rules)
        if (TitleRuleHolds(img, base, r))
            return true;
    return false;
}

bool IsLetterOrDigit(uint8_t c)
{
    // Plain ASCII ranges only; used as a gate before the title tables and the field fallback.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool CodeIs(const SnesBytes &img, std::size_t base, const char *code)
{
    return img.Equals(base + hdr::kCode, code, 6);
}

// Each entry is a set of byte checks relative to base; SpecialHiRomMatch needs any one entry to
// hold in full.
const Signature kHiRomSignatures[] = {
    {{{0x00, 0xC0}, {0x01, 0x18}, {0x4E, 0xAB}, {0x4C, 0xB7}}, 4},
    {{{0x10, 0xB7}, {0x11, 0x73}, {0x12, 0x2E}, {0x13, 0xAE}}, 4},
    {{{0x3C, 0x7E}, {0x4E, 0x76}, {0x4A, 0x7A}}, 3},
    {{{0x1F, 0x4B}, {0x01, 0x62}, {0x4C, 0xB4}, {0x18, 0x39}}, 4},
    {{{0x1E, 0x47}, {0x4E, 0xF4}, {0x40, 0x5C}, {0x42, 0xF9}}, 4},
};

// Product codes that count only when the map-mode byte is 0x92.
const char *const kHiRomMap92Codes[] = {"B0AWVJ", "18AK9E", "B4A99J", "C8AS4E", "D9A83J"};

// Titles that mark a HiROM image when the map mode is 92.
const TitleRule kHiRomMap92Titles[] = {
    {"EARTHWORM JIM        ", 21, {}},
    {"DD5 THE SHADOW FALLS ", 21, {}},
    {"WORLD CUP SOCCER2", 17, {}},
    {"WWF RAW", 7, {}},
    {"MOTHER-2", 8, {}},
    {"DONKEY KONG COUNTRY  ", 21, {}},
    {"EARTH BOUND", 11, {}},
    {"DORAEMON YOUSEINOKUNI", 21, {}},
    {"ClayFighter 2", 13, {}},
    {"FIGHTERS HISTORY   ", 19, {}},
    {"Feda            ", 16, {}},
    {"FINAL FANTASY 3 ", 16, {}},
    {"DUAL ORB II     ", 16, {}},
    {"SAMURAI SHODOWN      ", 21, {}},
    {"1533 BATMAN FOREVER  ", 21, {}},
    {"BATMAN FOREVER", 14, {}},
    {"BOMBERMAN B-DAMAN ", 18, {}},
    {"BRANDISH2", 9, {}},
};

// Titles that mark a HiROM image whatever the map mode.
const TitleRule kHiRomTitles[] = {
    {"SSF2 - BR GAMES 2000  ", 22, {}},
    {"893 Super Stret Fight", 21, {}},
    {"EARTHWORM JIM         ", 22, {}},
    {"STARLET T.V GAMES CO.", 21, {}},
    {"PRIMA RAGE            ", 22, {}},
    {"SAMURAI SPIRITS       ", 22, {}},
    {"Burning Heroes       ", 21, {}},
    {"BATMAN FOREVER       0", 22, {}},
    {"TREASURE OF THE RUDRAS", 22, {}},
    {"HOKUTO NO KEN 7      ", 21, {0x25, 0xFD, -1}},
    {"ART OF FIGHTING II", 18, {0x25, 0xFD, 0x20}},
    {"LEINGANG WAS HERE", 17, {}},
    {"MK3: NTSC FIX! TWK/ATX", 22, {}},
    {"NOBUNAGA TENSHOUKI", 18, {0x29, 0x4F}},
    {"SAILOR MOON          0", 22, {}},
    {"Donkey Kong Country 2", 21, {}},
    {"DIDDY'S KONG QUEST KEN", 22, {}},
    {"MEY Fun with Numbers", 20, {}},
    {"Hu SUPER BOMBERMAN 3", 20, {0x29, 0x75}},
    {"Kyle P. No Fear Racing", 22, {}},
    {"Inspector Gadget     ", 21, {}},
    {"HONKAKUHA IGO GOSEI   ", 22, {}},
    {"KILLER INSTINCT       ", 22, {}},
    {"ZENKI                 ", 22, {}},
    {"DRAGONQUEST3", 12, {0x25, 0xFD, -1}},
    {"BS ZELDA", 8, {}},
    {"BS Zelda", 8, {0x30, 0xA4}},
    {"DAIKAIJYUMONOGATARI2", 20, {}},
    {"ILLUSION OF GAIA USA", 20, {0x25, 0x92, 0xFD}},
};

const Signature kLoRomSignatures[] = {
    {{{0x4C, 0xAE}, {0x4D, 0x82}, {0x4E, 0xA7}, {0x4F, 0x81}}, 4},
    {{{0x47, 0x83}, {0x38, 0x96}, {0x4E, 0xAC}, {0x4F, 0x89}}, 4},
    {{{0x48, 0xC0}, {0x49, 0xFF}, {0x4A, 0x36}, {0x10, 0x78}}, 4},
    {{{0x4E, 0x96}, {0x3E, 0x96}, {0x34, 0x8A}, {0x00, 0x00}}, 4},
    {{{0x34, 0xB5}, {0x35, 0xDE}, {0x4E, 0x89}, {0x4F, 0x86}}, 4},
    {{{0x00, 0xFF}, {0x3B, 0x89}, {0x3E, 0x8C}, {0x4F, 0xFE}}, 4},
    {{{0x42, 0xAA}, {0x43, 0xCC}, {0x4E, 0x9E}, {0x4F, 0x92}}, 4},
    {{{0x38, 0x9A}, {0x39, 0x86}, {0x3E, 0x5A}, {0x3F, 0x86}}, 4},
    {{{0x33, 0x42}, {0x3B, 0xB8}, {0x3E, 0x01}, {0x4F, 0xB9}}, 4},
    {{{0x3A, 0x45}, {0x3B, 0xB9}, {0x3E, 0x92}, {0x4F, 0xB9}}, 4},
    {{{0x22, 0x5C}, {0x42, 0x84}, {0x43, 0xB0}, {0x4C, 0xE0}}, 4},
    {{{0x22, 0x5C}, {0x42, 0x04}, {0x34, 0x0A}, {0x4C, 0xD2}}, 4},
    {{{0x3A, 0x50}, {0x3B, 0x8B}, {0x4A, 0x50}, {0x4B, 0x8B}}, 4},
    {{{0x4E, 0xAF}, {0x4F, 0x83}, {0x3E, 0xF6}, {0x3F, 0x1F}}, 4},
};

const TitleRule kLoRomTitles[] = {
    {"120 YUYU NO QUIZ", 16, {}},
    {"412 FIRST SAMURAI    ", 21, {}},
    {"1087 BRAINIES", 13, {}},
    {"ARKANOID-PORTUGUES  ..", 22, {}},
    {"ITCHY&SCRATCHY        ", 22, {}},
    {"579 SENSIBLE SOCCER", 19, {}},
    {"POPN TWINBEE", 12, {0x25, 0x21, -1}},
    {"422 x", 5, {}},
    {"169 SUPER FORMATION S", 21, {}},
    {"855 S.F.II. Ver.3    ", 21, {}},
    {"397 ASTERIX          ", 21, {}},
    {"WORLD MASTERS GOLF -AS", 22, {}},
    {"LETHAL ENFORCERS     2", 22, {}},
    {"POPEYE IJIWARU MAJO  2", 22, {}},
    {"SUPER MARIOWORLD", 16, {0x25, 0x31, -1}},
    {"fe                   1", 22, {}},
    {"532 DENNIS THE M", 16, {}},
    {"DENNIS THE MENAC", 16, {0x20, 0x45, -1, true}},
    {"ASTERIX           ", 18, {0x25, 0x10, -1}},
    {"ROCKFALL 29th Oct 1995", 22, {}},
    {"Sakura Wars     ", 16, {}},
    {"1997 NEW YEAR FD", 16, {}},
    {"Positive CG tool", 16, {}},
    {"EVA-00 HG-CG    ", 16, {}},
    {"TRADING&SUPPORT PRICES", 22, {}},
    {"Final Fantasy IV (J2E)", 22, {}},
    {"Final Fantasy 4 (J2e)", 21, {}},
    {"OrgASM v2.4", 11, {}},
    {"MAC:Basic Rifle ", 16, {}},
    {"Paul's Mode 7 Demo", 17, {}},
    {"SFC-256CG ", 9, {}},
    {"Super Off Road", 14, {}},
    {"DIVER'S VOL", 11, {}},
    {"NEWMANHAAS INDYCAR/KGB", 22, {}},
    {"ADD-ON BASE CASSETE", 19, {}},
    {"Satellaview BS-X", 16, {}},
    {"SENSIBLE SOCCER   \\", 19, {}},
    {"Snes-Pac ", 9, {}},
    {"HAL'S HOLE IN ONE GOLF", 22, {}},
    {"SUPER FORMATION SOCCER", 22, {}},
    {"GIRL               ", 19, {}},
    {"SUPER ADVENTURE ISLAND", 22, {}},
    {"YUYU NO QUIZ DE GO!GO!", 22, {}},
    {"EEK! THE CAT         q", 22, {}},
    {"Brett Hull Hockey '95", 21, {0x00, 0x20}},
    {"HEBEREKE'S POPOON", 17, {}},
    {"THE GREATBATTLE 4", 17, {0x29, 0x4A}},
    {"FINAL FIGHT GUY -FUCK!", 22, {}},
    {"BAZOOKA BLITZKRIEG", 18, {}},
    {"472 BAZOOKA BLITZKRIE", 21, {}},
    {"TREASURE HUNTER G    1", 22, {}},
    {"Scooby Doo BR (RHBR)", 20, {}},
};

const TitleRule kSatelliteTitles[] = {
    {"CT MUSIC LIBRARY ENG", 20, {}},
    {"NES Mario 3 Rare", 16, {}},
    {"BS_Dr Mario", 11, {}},
};

} // namespace

bool SnesBytes::Equals(std::size_t off, const char *text, std::size_t n) const
{
    // Stops at the first differing byte; with n = 0 it holds.
    for (std::size_t i = 0; i < n; ++i)
        if (At(off + i) != static_cast<uint8_t>(text[i]))
            return false;
    return true;
}

bool ValidMapMode(uint8_t v)
{
    // Accepts exactly the ten listed values; 0x92, which SpecialHiRomMatch handles apart, is not
    // among them.
    switch (v) {
    case 0x00: case 0x20: case 0x21: case 0x23: case 0x25:
    case 0x30: case 0x31: case 0x32: case 0x35: case 0x3A:
        return true;
    default:
        return false;
    }
}

bool ValidCartType(uint8_t v)
{
    // Values 0x00 to 0x03 pass outright; above that, only the seventeen listed values pass.
    if (v <= 0x03)
        return true;
    switch (v) {
    case 0x05: case 0x13: case 0x14: case 0x15: case 0x1A: case 0x25: case 0x32:
    case 0x34: case 0x35: case 0x36: case 0x43: case 0x45: case 0xE3: case 0xF3:
    case 0xF5: case 0xF6: case 0xF9:
        return true;
    default:
        return false;
    }
}

// Inclusive ranges: ROM size 0x07 to 0x0D, SRAM size 0 to 7, country 0 to 0x0D.
bool ValidRomSize(uint8_t v) { return v >= 0x07 && v <= 0x0D; }
bool ValidSramSize(uint8_t v) { return v <= 0x07; }
bool ValidCountry(uint8_t v) { return v <= 0x0D; }

bool SpecialHiRomMatch(const SnesBytes &img, std::size_t base)
{
    // Checks run from the most specific outward: product codes (some with one extra byte), then
    // signatures, then titles, and last a field test. Only the titles and the field test need the
    // first title byte to be a letter or digit.
    const uint8_t map = img.At(base + hdr::kMapMode);
    if (map == 0x92)
        for (const char *code : kHiRomMap92Codes)
            if (CodeIs(img, base, code))
                return true;
    if (CodeIs(img, base, "4MAHYE") && img.At(base + 0x2D) == 0x44)
        return true;
    if (CodeIs(img, base, "08AFZJ") || CodeIs(img, base, "DEAP4J"))
        return true;
    if (CodeIs(img, base, "01ADNE") && img.At(base + 0x10) == 0x00)
        return true;
    if (CodeIs(img, base, "DDAPRJ") && img.At(base + hdr::kCountry) == 0x45)
        return true;
    if (AnySignature(img, base, kHiRomSignatures))
        return true;
    if (!IsLetterOrDigit(img.At(base + hdr::kTitle)))
        return false;
    if (map == 0x92 && AnyTitle(img, base, kHiRomMap92Titles))
        return true;
    if (AnyTitle(img, base, kHiRomTitles))
        return true;
    // The fallback needs a valid map mode, cart type, ROM size and country, an SRAM size byte
    // above 7 and 0xAA in the complement byte. Because StandardTest's own field check needs SRAM
    // size 7 or below, no image passes both.
    return ValidMapMode(map) && ValidCartType(img.At(base + hdr::kCartType)) &&
           ValidRomSize(img.At(base + hdr::kRomSize)) && ValidCountry(img.At(base + hdr::kCountry)) &&
           !ValidSramSize(img.At(base + hdr::kSramSize)) && img.At(base + hdr::kComplement) == 0xAA;
}

bool SpecialLoRomMatch(const SnesBytes &img, std::size_t base)
{
    // Signatures and the exact 16-byte title come before the gate; that title begins with a space,
    // so it could not pass the gate.
    if (AnySignature(img, base, kLoRomSignatures))
        return true;
    if (img.Equals(base + hdr::kTitle, "   GTX  7744083 ", 16))
        return true;
    if (!IsLetterOrDigit(img.At(base + hdr::kTitle)))
        return false;
    // Code A4AWJP counts only when the title does not begin with SUPER.
    if (CodeIs(img, base, "A4AWJP") && !img.Equals(base + hdr::kTitle, "SUPER", 5))
        return true;
    return AnyTitle(img, base, kLoRomTitles);
}

bool SatelliteSpecialMatch(const SnesBytes &img, std::size_t base)
{
    // No letter-or-digit gate here: a listed title, or the three byte values at 0x10, 0x11 and
    // 0x15, is enough.
    if (AnyTitle(img, base, kSatelliteTitles))
        return true;
    return img.At(base + 0x10) == 0x82 && img.At(base + 0x11) == 0xB3 && img.At(base + 0x15) == 0xAA;
}

bool StandardTest(const SnesBytes &img, std::size_t base)
{
    if (SpecialHiRomMatch(img, base) || SpecialLoRomMatch(img, base))
        return true;
    // Example: a reset word of 0x8000 passes and 0x7FFF fails on its high byte; 0xFFFF is refused
    // even though its high byte is 0xFF.
    const uint16_t reset = img.Word(base + hdr::kReset);
    return reset != 0xFFFF && (reset >> 8) >= 0x80 && ValidMapMode(img.At(base + hdr::kMapMode)) &&
           ValidCartType(img.At(base + hdr::kCartType)) && ValidRomSize(img.At(base + hdr::kRomSize)) &&
           ValidSramSize(img.At(base + hdr::kSramSize)) && ValidCountry(img.At(base + hdr::kCountry));
}

bool SatelliteTest(const SnesBytes &img, std::size_t base)
{
    // Images under 262144 bytes (256 KB) are never taken as satellite.
    if (img.size < 262144)
        return false;
    if (SatelliteSpecialMatch(img, base))
        return true;
    // An image that already matches as special HiROM or LoROM is left to StandardTest and refused
    // here.
    if (SpecialHiRomMatch(img, base) || SpecialLoRomMatch(img, base))
        return false;
    // The byte after hdr::kReset must be at least 0x80, and the last title byte must be zero.
    if (img.At(base + hdr::kReset + 1) < 0x80 || img.At(base + hdr::kLastTitleByte) != 0)
        return false;
    const uint8_t lic = img.At(base + hdr::kLicensee);
    if (lic != 0x33 && lic != 0x00 && lic != 0xFF)
        return false;
    // Bits 0x8E must be clear: 0x00, 0x10 and 0x71 pass, while 0x02 and 0x80 fail.
    if (img.At(base + hdr::kSramSize) & 0x8E)
        return false;
    switch (img.At(base + 0x20)) {
    case 0x01: case 0x03: case 0x07: case 0x0F: case 0x20: case 0x21: case 0xFF:
        break;
    default:
        return false;
    }
    switch (img.At(base + hdr::kCountry)) {
    case 0x00: case 0x10: case 0x20: case 0x30: case 0x80:
        break;
    default:
        return false;
    }
    // No byte from 0x10 through 0x1B may be 0xFF.
    for (std::size_t off = 0x10; off <= 0x1B; ++off)
        if (img.At(base + off) == 0xFF)
            return false;
    const uint8_t t = img.At(base + hdr::kCartType);
    // Example: 0x00 and 0xFF pass outright; otherwise the low nibble must be zero and the high
    // nibble at most 0xC, so 0x20 and 0xC0 pass while 0xD0 and 0x21 fail.
    return t == 0x00 || t == 0xFF || ((t & 0x0F) == 0 && (t >> 4) <= 0xC);
}

} // namespace kest
