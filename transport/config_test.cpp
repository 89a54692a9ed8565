#include "transport/config.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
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

}  // namespace
}  // namespace morvane::transport
