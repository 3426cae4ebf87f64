/*
 * Checks that HostAddress reads each service from the settings' hosts section, trims spaces and
 * trailing slashes, treats an empty value as switched off and falls back to HostDefault when no
 * key is set. HostKey gives each service a distinct key.
 */
#include "update/Hosts.h"

#include "shell/Settings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Hosts, FromTheProfileElseTheDefaults)
{
    QTemporaryDir tmp;
    const QString app = tmp.path() + QLatin1Char('/');
    // The global SettingsFile is saved and restored at the end so this test's temporary file
    // doesn't reach other tests.
    std::unique_ptr<IniFile> saved = std::move(SettingsFile);
    OpenSettingsFile(app, "Test");
    EXPECT_EQ(HostAddress(Host::UpdateServer), ""); // no update server until one is set
    EXPECT_TRUE(HostAddress(Host::GameFAQs).startsWith("https://"));
    SettingsFile->WriteString("hosts", "UpdateServer", " http://127.0.0.1:8080/ ");
    SettingsFile->WriteString("hosts", "TheGamesDB", "http://127.0.0.1:9000//");
    SettingsFile->WriteString("hosts", "MobyGames", "");
    EXPECT_EQ(HostAddress(Host::UpdateServer), "http://127.0.0.1:8080");
    EXPECT_EQ(HostAddress(Host::TheGamesDB), "http://127.0.0.1:9000");
    EXPECT_EQ(HostAddress(Host::MobyGames), ""); // switched off, not the default
    EXPECT_EQ(HostAddress(Host::AdvanScene), HostDefault(Host::AdvanScene));
    // every service has its own key
    QStringList keys;
    for (int h = int(Host::UpdateServer); h <= int(Host::ImageSearch); ++h)
        keys << HostKey(Host(h)).toLower();
    keys.removeDuplicates();
    EXPECT_EQ(keys.size(), 10);
    SettingsFile = std::move(saved);
}

} // namespace
