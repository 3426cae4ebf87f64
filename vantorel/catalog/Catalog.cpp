/*
 * Opens the three SQLite catalog files and brings each to the schema the program relies on.
 * OpenCatalogs opens GAMES.DB, SECRETS.DB and LOCAL.DB under the DB folder in that order, and runs
 * EnsureCatalogSchema on each before opening the next. Each file gets one transaction. Tables are
 * created first, and any failure there rolls the file back and is rethrown. The games file then
 * gains its crc column if it lacks one. Indexes are tried one by one, and their EVantorel failures
 * are ignored. The local file gets default system texts and emulators in tables that are empty.
 * GamesHaveCrc reports afterwards whether the crc column exists.
 */
#include "catalog/Catalog.h"
#include "Func.h"

#include <QStringList>

// These handles are process-wide: OpenCatalogs opens them, and other code queries them directly,
// as the main form's search log does with GamesDB.
TSQLiteDatabase GamesDB;
TSQLiteDatabase SecretsDB;
TSQLiteDatabase LocalDB;

namespace {
// Delivered catalog files come with their tables; a fresh installation does
// not, so every table is created here with the columns the program relies on.
const char *const gamesTables[] = {
    "CREATE TABLE IF NOT EXISTS games_7z (id INTEGER PRIMARY KEY, name TEXT, platform INTEGER, year TEXT,"
    " publisher TEXT, size INTEGER, [7z] INTEGER DEFAULT 1)",
    "CREATE TABLE IF NOT EXISTS games (id_z7 INTEGER, name TEXT, platform INTEGER, size INTEGER, info TEXT,"
    " fav INTEGER, [7z] INTEGER DEFAULT 1, crc INTEGER)",
    "CREATE TABLE IF NOT EXISTS search_log (txt TEXT, type INTEGER, platform INTEGER)",
    "CREATE TABLE IF NOT EXISTS zx_temp (name TEXT, year TEXT, publisher TEXT)",
    // The last DAT verification's verdict per title (state: TDatState); dat_game is the DAT's
    // name of the game the title was found to be.
    "CREATE TABLE IF NOT EXISTS games_dat (id_z7 INTEGER PRIMARY KEY, platform INTEGER, state INTEGER,"
    " dat_game TEXT, dat_file TEXT)",
    // Each file of a title whose catalog members are not its files one to one (a disc title's
    // members are game folders): its path inside the archive, size and stored CRC-32 (NULL: none).
    "CREATE TABLE IF NOT EXISTS games_files (id_z7 INTEGER, platform INTEGER, name TEXT, size INTEGER, crc INTEGER)",
    // CRC-32 of the files of unpacked titles (path under the program folder), hashed when a
    // verification asks; valid while the file keeps its size and modification time (ns since the epoch).
    "CREATE TABLE IF NOT EXISTS files_crc (path TEXT PRIMARY KEY, size INTEGER, mtime INTEGER, crc INTEGER)",
};
// The expression indexes on LOWER(...) serve queries that compare the lowered value, such as
// LogSearch's "type = n AND LOWER(txt) = ..." on search_log.
const char *const gamesIndexes[] = {
    "CREATE INDEX IF NOT EXISTS ix_games_7z_lname ON games_7z (LOWER(name), platform)",
    "CREATE INDEX IF NOT EXISTS ix_games_7z_platform ON games_7z (platform, name)",
    "CREATE INDEX IF NOT EXISTS ix_games_id_z7 ON games (id_z7, platform)",
    "CREATE INDEX IF NOT EXISTS ix_games_platform ON games (platform)",
    "CREATE INDEX IF NOT EXISTS ix_search_log_platform ON search_log (platform)",
    "CREATE INDEX IF NOT EXISTS ix_search_log_ltxt ON search_log (type, LOWER(txt))",
    "CREATE INDEX IF NOT EXISTS ix_games_dat_platform ON games_dat (platform, state)",
    "CREATE INDEX IF NOT EXISTS ix_games_files_id ON games_files (id_z7, platform)",
    "CREATE INDEX IF NOT EXISTS ix_games_files_platform ON games_files (platform)",
};

// These run through RunAll, so a failing statement aborts the whole secrets schema transaction.
const char *const secretsTables[] = {
    "CREATE TABLE IF NOT EXISTS secrets (id INTEGER PRIMARY KEY, name TEXT, platform INTEGER, text TEXT)",
    "CREATE TABLE IF NOT EXISTS gg_list (id INTEGER, name TEXT, platform INTEGER, region TEXT, serial TEXT, crc TEXT)",
    "CREATE TABLE IF NOT EXISTS gg_code (id INTEGER, id_gg INTEGER, platform INTEGER, name TEXT, format TEXT,"
    " hacker TEXT, info TEXT, code TEXT)",
};
const char *const secretsIndexes[] = {
    "CREATE INDEX IF NOT EXISTS ix_secrets_platform ON secrets (platform, name)",
    "CREATE INDEX IF NOT EXISTS ix_gg_list_platform ON gg_list (platform, name)",
    "CREATE INDEX IF NOT EXISTS ix_gg_list_id ON gg_list (id)",
    "CREATE INDEX IF NOT EXISTS ix_gg_code_gg ON gg_code (id_gg, platform)",
    "CREATE INDEX IF NOT EXISTS ix_gg_code_id ON gg_code (id)",
};

// Of these tables, only SysInfo and emuls get default rows (from SeedLocal); every other local
// table starts empty.
const char *const localTables[] = {
    "CREATE TABLE IF NOT EXISTS SysInfo (pl INTEGER, txt TEXT)",
    "CREATE TABLE IF NOT EXISTS emuls (name TEXT, platform INTEGER)",
    "CREATE TABLE IF NOT EXISTS local_db (name TEXT, platform INTEGER, year TEXT, publisher TEXT)",
    "CREATE TABLE IF NOT EXISTS catalog (id INTEGER PRIMARY KEY, name TEXT, platform INTEGER, year TEXT,"
    " publisher TEXT)",
    "CREATE TABLE IF NOT EXISTS cat_temp (name TEXT, cname TEXT, year TEXT, publisher TEXT, region TEXT,"
    " productid TEXT, scrlink TEXT, genre TEXT, platform INTEGER)",
    "CREATE TABLE IF NOT EXISTS temp_advs (num TEXT, title TEXT, region TEXT)",
    "CREATE TABLE IF NOT EXISTS temp (size INTEGER, file TEXT)",
    "CREATE TABLE IF NOT EXISTS mame (id INTEGER, name TEXT, cloneof TEXT, romof TEXT, description TEXT,"
    " year TEXT, manufacturer TEXT, bios INTEGER, device INTEGER, ex INTEGER, size INTEGER)",
    "CREATE TABLE IF NOT EXISTS mame_files (id_name INTEGER, file TEXT, size INTEGER, crc TEXT, test TEXT)",
    "CREATE TABLE IF NOT EXISTS kestmerge (arc TEXT, file TEXT, platform INTEGER, ext TEXT)",
    "CREATE TABLE IF NOT EXISTS compare (file TEXT, md5 TEXT)",
    "CREATE TABLE IF NOT EXISTS cdvdrepack (name TEXT, [7z] TEXT)",
};
const char *const localIndexes[] = {
    "CREATE INDEX IF NOT EXISTS ix_SysInfo_pl ON SysInfo (pl)",
    "CREATE INDEX IF NOT EXISTS ix_emuls_platform ON emuls (platform, name)",
    "CREATE INDEX IF NOT EXISTS ix_local_db_lname ON local_db (LOWER(name), platform)",
    "CREATE INDEX IF NOT EXISTS ix_catalog_platform ON catalog (platform, name)",
    "CREATE INDEX IF NOT EXISTS ix_cat_temp_name ON cat_temp (name, platform)",
    "CREATE INDEX IF NOT EXISTS ix_cat_temp_platform ON cat_temp (platform, cname)",
    // The year and publisher lists of the catalog view read these alone, without the table.
    "CREATE INDEX IF NOT EXISTS ix_cat_temp_year ON cat_temp (platform, year)",
    "CREATE INDEX IF NOT EXISTS ix_cat_temp_publisher ON cat_temp (platform, publisher)",
    "CREATE INDEX IF NOT EXISTS ix_mame_id ON mame (id)",
    "CREATE INDEX IF NOT EXISTS ix_mame_name ON mame (name)",
    "CREATE INDEX IF NOT EXISTS ix_mame_cloneof ON mame (cloneof)",
    "CREATE INDEX IF NOT EXISTS ix_mame_lname ON mame (LOWER(name))",
    "CREATE INDEX IF NOT EXISTS ix_mame_files_id ON mame_files (id_name)",
    "CREATE INDEX IF NOT EXISTS ix_kestmerge_platform ON kestmerge (platform, arc)",
    "CREATE INDEX IF NOT EXISTS ix_kestmerge_arc ON kestmerge (arc, platform)",
    "CREATE INDEX IF NOT EXISTS ix_compare_md5 ON compare (md5)",
    "CREATE INDEX IF NOT EXISTS ix_cdvdrepack_name ON cdvdrepack (name)",
};

// Emulators offered for download per platform (name = folder of the emulator archive).
struct EmulRow {
    // The emulator's folder name; the same name may appear under several platforms.
    const char *name;
    int platform;
};
// There are 32 rows, one or two for each platform number from 1 to 24 except 10. Mednafen,
// Emulicious and Dolphin appear under more than one platform. SeedLocal inserts them in this
// order.
const EmulRow defaultEmuls[] = {
    {"FCEUX", 1},         {"Nestopia", 1},     {"Snes9x", 2},        {"Project64", 3},
    {"Mupen64Plus", 3},   {"mGBA", 4},         {"VisualBoyAdvance-M", 4}, {"DeSmuME", 5},
    {"melonDS", 5},       {"Kega Fusion", 6},  {"Gens", 6},          {"Yabause", 7},
    {"Mednafen", 7},      {"ePSXe", 8},        {"Mednafen", 8},      {"4DO", 9},
    {"PCSX2", 11},        {"Fuse", 12},        {"Unreal Speccy", 12}, {"Stella", 13},
    {"Emulicious", 14},   {"Mednafen", 15},    {"Gambatte", 16},     {"SameBoy", 16},
    {"Emulicious", 17},   {"Flycast", 18},     {"Dolphin", 19},      {"Citra", 20},
    {"VICE", 21},         {"Dolphin", 22},     {"MAME", 23},         {"DOSBox", 24},
};

// Each statement runs in array order, and the first failure propagates, so EnsureCatalogSchema
// rolls the file back.
template <size_t N>
void RunAll(TSQLiteDatabase &db, const char *const (&stmts)[N])
{
    for (const char *s : stmts)
        db.ExecSQL(QString::fromUtf8(s));
}

// Only EVantorel failures are swallowed, one statement at a time; any other exception still
// propagates.
template <size_t N>
void TryAll(TSQLiteDatabase &db, const char *const (&stmts)[N])
{
    for (const char *s : stmts) {
        try {
            db.ExecSQL(QString::fromUtf8(s));
        } catch (const EVantorel &) {
            // An index only speeds lookups up: a delivered table that lacks a
            // column keeps working without it.
        }
    }
}

bool HasColumn(TSQLiteDatabase &db, const char *table, const char *column)
{
    TSQLiteTable t = db.GetTable(QStringLiteral("PRAGMA table_info(") + QString::fromUtf8(table) + QLatin1Char(')'));
    const int nameCol = t.FieldIndex(QStringLiteral("name"));
    for (; !t.Eof(); t.Next())
        if (t.FieldAsString(nameCol).compare(QString::fromUtf8(column), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A catalog from before the members' CRC-32 gains the column, empty; its values come with the
// next sync that reads an archive. A file that cannot be altered (read-only) keeps working
// without it.
void AddGamesCrc(TSQLiteDatabase &db)
{
    // This is skipped when the column exists, since adding it a second time fails. A freshly
    // created games table already has crc from its CREATE statement.
    if (HasColumn(db, "games", "crc"))
        return;
    try {
        db.ExecSQL(QStringLiteral("ALTER TABLE games ADD COLUMN crc INTEGER"));
    } catch (const EVantorel &) {
    }
}

void SeedLocal(TSQLiteDatabase &db)
{
    // Each table is seeded only when it has no rows. Existing rows are left as they are, and a
    // table holding even one row gets no defaults.
    if (db.GetInt64(QStringLiteral("SELECT COUNT(*) FROM SysInfo")) == 0) {
        const QStringList &texts = DefaultSysInfoTexts();
        for (int i = 0; i < texts.size(); ++i)
            db.ExecSQL(QStringLiteral("INSERT INTO SysInfo(pl,txt)VALUES(?,?)"), {i + 1, texts[i]});
    }
    if (db.GetInt64(QStringLiteral("SELECT COUNT(*) FROM emuls")) == 0) {
        for (const EmulRow &e : defaultEmuls)
            db.ExecSQL(QStringLiteral("INSERT INTO emuls(name,platform)VALUES(?,?)"),
                       {QString::fromUtf8(e.name), e.platform});
    }
}
} // namespace

const QStringList &DefaultSysInfoTexts()
{
    // The list is built once, on the first call. The order of its entries fixes the pl number each
    // one gets in SysInfo.
    static const QStringList texts = {
        QStringLiteral("Nintendo Entertainment System (Famicom) — 8-битная домашняя консоль Nintendo. Япония 1983, США 1985. Игры на картриджах."),
        QStringLiteral("Super Nintendo Entertainment System (Super Famicom) — 16-битная консоль Nintendo. Япония 1990, США 1991. Игры на картриджах."),
        QStringLiteral("Nintendo 64 — 64-битная консоль Nintendo, 1996 год. Трёхмерная графика, игры на картриджах."),
        QStringLiteral("Game Boy Advance — 32-битная портативная консоль Nintendo, 2001 год. Игры на картриджах."),
        QStringLiteral("Nintendo DS — портативная консоль Nintendo с двумя экранами, нижний из них сенсорный. 2004 год."),
        QStringLiteral("SEGA Mega Drive (в США Genesis) — 16-битная консоль SEGA, 1988 год. Сюда же относятся игры приставки 32X."),
        QStringLiteral("SEGA Saturn — 32-битная консоль SEGA, 1994 год. Игры на компакт-дисках."),
        QStringLiteral("SONY PlayStation — 32-битная консоль Sony, 1994 год. Игры на компакт-дисках."),
        QStringLiteral("Panasonic 3DO — 32-битная консоль стандарта 3DO, 1993 год. Игры на компакт-дисках."),
        QStringLiteral("SEGA CD (в Японии и Европе Mega-CD) — приставка к Mega Drive с приводом компакт-дисков, 1991 год."),
        QStringLiteral("SONY PlayStation 2 — консоль Sony шестого поколения, 2000 год. Игры на DVD и компакт-дисках."),
        QStringLiteral("ZX Spectrum — 8-битный домашний компьютер Sinclair Research, 1982 год. Известен по множеству отечественных клонов."),
        QStringLiteral("Atari 2600 (Atari VCS) — 8-битная домашняя консоль Atari, 1977 год. Игры на картриджах."),
        QStringLiteral("SEGA Master System — 8-битная консоль SEGA, 1986 год. Игры на картриджах и картах."),
        QStringLiteral("TurboGrafx-16 (в Японии PC Engine) — консоль NEC, 1987 год. Игры на картах HuCard и компакт-дисках."),
        QStringLiteral("Game Boy и Game Boy Color — портативные консоли Nintendo, 1989 и 1998 годы. Игры на картриджах."),
        QStringLiteral("SEGA Game Gear — портативная консоль SEGA с цветным экраном, 1990 год. Игры на картриджах."),
        QStringLiteral("SEGA Dreamcast — последняя консоль SEGA, 1998 год. Игры на дисках GD-ROM."),
        QStringLiteral("Nintendo GameCube — консоль Nintendo шестого поколения, 2001 год. Игры на оптических мини-дисках."),
        QStringLiteral("Nintendo 3DS — портативная консоль Nintendo с объёмным изображением без очков, 2011 год."),
        QStringLiteral("Commodore 64 — 8-битный домашний компьютер Commodore, 1982 год. Игры на дискетах, кассетах и картриджах."),
        QStringLiteral("Nintendo Wii — консоль Nintendo с пультом-датчиком движения, 2006 год. Игры на DVD."),
        QStringLiteral("MAME — эмулятор аркадных игровых автоматов. Каждая игра — набор файлов ПЗУ автомата."),
        QStringLiteral("MS-DOS — дисковая операционная система IBM PC-совместимых компьютеров. Игры запускаются в DOSBox."),
    };
    return texts;
}

void EnsureCatalogSchema(TSQLiteDatabase &db, CatalogFile which)
{
    // All steps for one file share a single transaction. Any exception escaping them rolls back
    // that file's changes and is rethrown.
    db.BeginTransaction();
    try {
        switch (which) {
        // Tables come first, so AddGamesCrc and the indexes find them.
        case CatalogFile::Games:
            RunAll(db, gamesTables);
            AddGamesCrc(db);
            TryAll(db, gamesIndexes);
            break;
        case CatalogFile::Secrets:
            RunAll(db, secretsTables);
            TryAll(db, secretsIndexes);
            break;
        case CatalogFile::Local:
            RunAll(db, localTables);
            TryAll(db, localIndexes);
            // Seeding runs after the tables exist and inside the same transaction, so a failed
            // seed leaves no partial defaults.
            SeedLocal(db);
            break;
        }
        db.Commit();
    } catch (...) {
        db.Rollback();
        throw;
    }
}

void OpenCatalogs(const QString &appDir)
{
    // appDir is joined without a separator, so it must end with one: "C:/App/" gives
    // "C:/App/DB/GAMES.DB".
    const QString dir = appDir + QStringLiteral("DB/");
    GamesDB.Open(dir + QStringLiteral("GAMES.DB"));
    // An exception from the games file stops here, before the secrets and local files are opened.
    EnsureCatalogSchema(GamesDB, CatalogFile::Games);
    SecretsDB.Open(dir + QStringLiteral("SECRETS.DB"));
    EnsureCatalogSchema(SecretsDB, CatalogFile::Secrets);
    LocalDB.Open(dir + QStringLiteral("LOCAL.DB"));
    EnsureCatalogSchema(LocalDB, CatalogFile::Local);
}

bool GamesHaveCrc()
{
    // This is checked anew on each call. It returns false when the games table lacks the column,
    // for instance when AddGamesCrc could not alter a read-only file.
    return HasColumn(GamesDB, "games", "crc");
}
