#include "transport/config.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

namespace morvane::transport {
namespace {

TEST(ConfigTest, SqliteSettingsResolveRelativePathsAgainstTheBaseFolder) {
  const DatabaseSetting relative = ParseDatabaseSetting(" sqlite:data/m.db ", "/opt/morvane");
  EXPECT_EQ(relative.kind, DatabaseSetting::Kind::kSqlite);
  EXPECT_EQ(relative.target, "/opt/morvane/data/m.db");
  EXPECT_EQ(ParseDatabaseSetting("sqlite:/var/m.db", "/opt").target, "/var/m.db");
}

TEST(ConfigTest, AnythingElseIsALibpqConnectionString) {
  for (const char* value : {"host=db1 dbname=stock", "postgresql://clerk@db1/stock"}) {
    const DatabaseSetting setting = ParseDatabaseSetting(value, "/opt");
    EXPECT_EQ(setting.kind, DatabaseSetting::Kind::kPostgres);
    EXPECT_EQ(setting.target, value);
  }
}

TEST(ConfigTest, IniFileRefusesAPasswordInAnyFormOfConnectionString) {
  for (const char* value :
       {"host=db1 dbname=stock password=secret", "postgresql://clerk:secret@db1/stock",
        "postgresql://clerk@db1/stock?password=secret"}) {
    EXPECT_THROW(ParseIniDatabaseSetting(value, "/opt"), std::runtime_error) << value;
  }
  for (const char* value : {"host=db1 dbname=stock user=clerk", "postgresql://clerk@db1/stock",
                            "sqlite:password=x.db", "this is = not valid"}) {
    EXPECT_NO_THROW(ParseIniDatabaseSetting(value, "/opt")) << value;
  }
}

TEST(ConfigTest, IniValueIsFoundInItsSectionWithoutRegardToCase) {
  char name[] = "/tmp/netbrg-ini-XXXXXX";
  const int descriptor = mkstemp(name);
  ASSERT_GE(descriptor, 0);
  close(descriptor);
  std::ofstream(name) << "; settings\r\n[Other]\r\nDatabase=sqlite:wrong.db\r\n"
                         "[ server ]\r\n  database = host=db1 dbname=x \r\n";
  EXPECT_EQ(ReadIniValue(name, "Server", "Database"), "host=db1 dbname=x");
  EXPECT_EQ(ReadIniValue(name, "Server", "Missing"), "");
  EXPECT_EQ(ReadIniValue("/nonexistent/netbrg.ini", "Server", "Database"), "");
  std::remove(name);
}

// Sets (or, with nullptr, removes) an environment variable for one test.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedVariable() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Where the database is when nothing in the environment names it: a build
// tree (build/tools) and an unpacked package (usr/bin beside
// usr/share/morvane), with netbrg.ini beside the executable, in the user's
// configuration folder, or nowhere.
TEST(ConfigTest, DefaultAndIniFollowTheProgramsLayout) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("netbrg-layout-" + std::to_string(getpid()));
  fs::remove_all(root);
  const std::string buildTree = (root / "build/tools").string();
  const std::string installed = (root / "usr/bin").string();
  const std::string config = (root / "config").string();
  const std::string data = (root / "data").string();
  fs::create_directories(buildTree);
  fs::create_directories(installed);
  fs::create_directories(root / "usr/share/morvane");
  fs::create_directories(config + "/morvane");
  ScopedVariable noEnvironment("NETBRG_DATABASE", nullptr);
  ScopedVariable configHome("XDG_CONFIG_HOME", config.c_str());
  ScopedVariable dataHome("XDG_DATA_HOME", data.c_str());

  const auto writeIni = [](const std::string& folder, const char* database) {
    std::ofstream(folder + "/netbrg.ini") << "[Server]\nDatabase=" << database << "\n";
  };
  const auto resolve = [](const std::string& folder) {
    const DatabaseSetting setting = ResolveDatabaseSetting(folder);
    return setting.target + (setting.demoDataFolder.empty() ? "" : " (demo)");
  };

  EXPECT_EQ(resolve(buildTree), buildTree + "/morvane.db");
  EXPECT_EQ(resolve(installed), data + "/morvane/morvane.db (demo)");
  EXPECT_EQ(ResolveDatabaseSetting(installed).demoDataFolder, installed + "/../share/morvane");

  writeIni(config + "/morvane", "sqlite:mine.db");
  EXPECT_EQ(resolve(installed), config + "/morvane/mine.db");
  EXPECT_EQ(resolve(buildTree), buildTree + "/morvane.db")
      << "a build tree never reads the user's configuration";

  writeIni(installed, "sqlite:beside.db");
  EXPECT_EQ(resolve(installed), installed + "/beside.db") << "beside the executable comes first";

  fs::remove_all(root);
}

}  // namespace
}  // namespace morvane::transport
