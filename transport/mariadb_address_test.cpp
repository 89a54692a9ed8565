#include "transport/mariadb_address.h"

#include <gtest/gtest.h>

#include "transport/config.h"

namespace morvane::transport {
namespace {

TEST(MariaDbAddressTest, ReadsUserHostPortDatabaseAndSocket) {
  std::string problem;
  const auto full = ParseMariaDbAddress("mariadb://clerk@db1.example:3307/stock", problem);
  ASSERT_TRUE(full) << problem;
  EXPECT_EQ(full->user, "clerk");
  EXPECT_EQ(full->host, "db1.example");
  EXPECT_EQ(full->port, 3307u);
  EXPECT_EQ(full->database, "stock");
  EXPECT_EQ(full->socket, "");

  const auto bare = ParseMariaDbAddress("mysql://db1/stock", problem);
  ASSERT_TRUE(bare) << problem;
  EXPECT_EQ(bare->user, "");
  EXPECT_EQ(bare->port, 0u);

  const auto socket =
      ParseMariaDbAddress("mariadb://op%40shop@localhost/my%20db?socket=%2Frun%2Fm.sock", problem);
  ASSERT_TRUE(socket) << problem;
  EXPECT_EQ(socket->user, "op@shop");
  EXPECT_EQ(socket->database, "my db");
  EXPECT_EQ(socket->socket, "/run/m.sock");
  EXPECT_TRUE(ParseMariaDbAddress("mariadb:///stock?socket=/tmp/s", problem));
}

TEST(MariaDbAddressTest, PasswordsAndMalformedValuesAreRefused) {
  for (const char* value : {"mariadb://clerk:secret@db1/stock", "mysql://clerk:@db1/stock",
                            "mariadb://clerk@db1/stock?password=x"}) {
    std::string problem;
    EXPECT_FALSE(ParseMariaDbAddress(value, problem)) << value;
    EXPECT_NE(problem.find("пароля"), std::string::npos) << value;
  }
  for (const char* value :
       {"mariadb://db1:0/x", "mariadb://db1:70000/x", "mariadb://db1:33a/x", "mariadb://db1/a/b",
        "mariadb://db1/x?sslmode=on", "mariadb://db1/%zz"}) {
    std::string problem;
    EXPECT_FALSE(ParseMariaDbAddress(value, problem)) << value;
    EXPECT_FALSE(problem.empty()) << value;
  }
}

TEST(MariaDbAddressTest, SettingsWithTheSchemeSelectTheMariaDbBackEnd) {
  for (const char* value : {"mariadb://clerk@db1/stock", " mysql://db1/stock "}) {
    const DatabaseSetting setting = ParseDatabaseSetting(value, "/opt");
    EXPECT_EQ(setting.kind, DatabaseSetting::Kind::kMariaDb) << value;
    EXPECT_EQ(setting.target.substr(0, 5).find("m"), 0u);
  }
  EXPECT_EQ(ParseDatabaseSetting("host=mariadb dbname=x", "/opt").kind,
            DatabaseSetting::Kind::kPostgres);
}

}  // namespace
}  // namespace morvane::transport
