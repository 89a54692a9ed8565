// The transport on a real MariaDB server that this test run starts on
// loopback and stops at the end (mariadb_fixture.h), whether the tests pass
// or not. Skips, saying why, when the server binaries are not installed.
// The demo database uses the server's default collation, which ignores
// case; the `mariadb` client on the same server is the oracle for what the
// tables hold.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/demo_db.h"
#include "tests/mariadb_environment.h"
#include "tests/transport_client.h"

namespace morvane::testing {

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new MariaDbEnvironment);

}  // namespace

class BackEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string problem;
    server_ = MariaDbEnvironment::Server(problem);
    if (server_ == nullptr) GTEST_SKIP() << problem;
    setenv("NETBRG_DATABASE", server_->Address().c_str(), 1);
    client_ = std::make_unique<TransportClient>();
    const InitOutcome init = client_->Init();
    ASSERT_EQ(init.status, 0) << init.text;
    const SendOutcome schema = client_->Send(RecreateDemoSql({"Counted", "Plain", "Typed"}));
    ASSERT_EQ(schema.reply.status, 'S') << schema.reply.errorText;
  }
  void TearDown() override {
    client_.reset();
    unsetenv("NETBRG_DATABASE");
  }

  TransportClient& client() { return *client_; }
  bool IsPostgres() const { return false; }
  std::string BackEndName() const { return "MariaDB"; }

  // What the `mariadb` client prints for a query (tab-separated, no names).
  std::string Oracle(const std::string& query, const std::string& database = "morvane") {
    const std::string output = "/tmp/morvane-mariadb-oracle-" + std::to_string(getpid()) + ".out";
    EXPECT_EQ(server_->RunClient(database, "-N -B -e \"" + query + "\" > " + output + " 2>&1"), 0)
        << query;
    std::ifstream file(output);
    std::stringstream content;
    content << file.rdbuf();
    std::remove(output.c_str());
    return content.str();
  }

  MariaDbServer* server_ = nullptr;
  std::unique_ptr<TransportClient> client_;
};

}  // namespace morvane::testing

// The shared scenarios, in this order (later ones use helpers of earlier ones).
#include "tests/transport_scenarios.h"

#include "tests/rows_changed_scenarios.h"

#include "tests/progress_scenarios.h"

namespace morvane::testing {
namespace {

std::string Hex(const std::string& text) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::set<std::string> Lines(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.insert(line);
  return lines;
}

TEST_F(BackEndTest, ServerTypesCarryTheirValuesUncut) {
  ASSERT_EQ(client()
                .Send("CREATE TABLE Typed (small TINYINT, flag TINYINT(1), odd_flag TINYINT(1), "
                      "big BIGINT UNSIGNED, money DECIMAL(30,10), cents DECIMAL(12,2), "
                      "stamp DATETIME(3), fine DATETIME(6), day DATE, at TIME, yr YEAR, "
                      "raw BLOB, note TEXT, kind ENUM('штука','пара'), f FLOAT, d DOUBLE, "
                      "nothing INT)")
                .reply.status,
            'S');
  const SendOutcome insert = client().Send(
      "INSERT INTO Typed VALUES (-7, 1, 2, 18446744073709551615, 12345678901234567890.0123456789, "
      "123.45, '2024-01-02 03:04:05.678', '2024-01-02 03:04:05.123456', '2024-02-29', "
      "'10:20:30', 2024, x'00ff5c10', 'C:\\new\\table', 'пара', 1.25, 0.1, NULL)");
  ASSERT_EQ(insert.reply.status, 'S') << insert.reply.errorText;
  const SendOutcome outcome = client().Send("SELECT * FROM Typed");
  ASSERT_EQ(outcome.reply.status, 'S') << outcome.reply.errorText;
  std::vector<std::string> codes;
  for (const auto& field : outcome.reply.fields) codes.push_back(field.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"i", "b", "s36", "s36", "s36", "f", "t", "s104", "d",
                                             "v", "i", "g", "s36", "K", "f", "f", "i"}));
  EXPECT_EQ(outcome.reply.Int(0, 0), -7);
  EXPECT_EQ(outcome.reply.Bool(0, 1), -1);
  EXPECT_EQ(outcome.reply.Text(0, 2), "2");  // not a truth value: kept as it is
  EXPECT_EQ(outcome.reply.Text(0, 3), "18446744073709551615");
  EXPECT_EQ(outcome.reply.Text(0, 4), "12345678901234567890.0123456789");
  EXPECT_EQ(outcome.reply.Double(0, 5), 123.45);
  EXPECT_EQ(outcome.reply.Double(0, 6),
            transport::DayNumber(2024, 1, 2) * 86'400'000.0 + 3'845'678.0 + 7'200'000.0);
  EXPECT_EQ(outcome.reply.Text(0, 7), "2024-01-02 03:04:05.123456");
  EXPECT_EQ(outcome.reply.Int(0, 8), transport::DayNumber(2024, 2, 29));
  EXPECT_EQ(outcome.reply.Int(0, 9), (10 * 3600 + 20 * 60 + 30) * 1000);
  EXPECT_EQ(outcome.reply.Int(0, 10), 2024);
  EXPECT_EQ(outcome.reply.Text(0, 11), std::string("\0\xff\\\x10", 4));
  EXPECT_EQ(outcome.reply.Text(0, 12), "C:\\new\\table");
  EXPECT_EQ(outcome.reply.Text(0, 13), "пара");
  EXPECT_EQ(outcome.reply.Double(0, 14), 1.25);
  EXPECT_EQ(outcome.reply.Double(0, 15), 0.1);
  EXPECT_TRUE(outcome.reply.Absent(0, 16));
}

TEST_F(BackEndTest, StrictModeRefusesValuesThatWouldBeCut) {
  const std::string before = Oracle("SELECT Price, Created FROM Goods WHERE Good = 'G0001'");
  for (const char* bad : {"INSERT INTO Units (Ident, name) VALUES ('слишком длинное', 'x')",
                          "UPDATE Goods SET Price = 'дорого' WHERE Good = 'G0001'",
                          "UPDATE Goods SET Price = 12345678901234 WHERE Good = 'G0001'",
                          "UPDATE Goods SET Created = '2024-02-30' WHERE Good = 'G0001'"}) {
    const SendOutcome outcome = client().Send(bad);
    EXPECT_EQ(outcome.reply.status, 'E') << bad;
  }
  EXPECT_EQ(Oracle("SELECT Price, Created FROM Goods WHERE Good = 'G0001'"), before);
  EXPECT_EQ(Oracle("SELECT COUNT(*) FROM Units WHERE Ident LIKE 'слишком%'"), "0\n");
}

// The server's collation makes 'шт', 'Шт' and 'шт ' one value; through the
// transport they stay three, in the values, the counts, the conditions and
// the rows an update changes, on the default collation and on a
// case-sensitive one.
TEST_F(BackEndTest, CaseOnlyVariantsStayApartOnEveryCollation) {
  for (const std::string collation : {"", "utf8mb4_bin"}) {
    SCOPED_TRACE("collation " + (collation.empty() ? std::string("default") : collation));
    if (!collation.empty()) {
      ASSERT_TRUE(server_->CreateDatabase("morvane_cs", collation));
      setenv("NETBRG_DATABASE", server_->Address("morvane_cs").c_str(), 1);
      ASSERT_EQ(client().Init().status, 0);
      ASSERT_EQ(client().Send(RecreateDemoSql()).reply.status, 'S');
    }
    const std::string database = collation.empty() ? "morvane" : "morvane_cs";
    // The oracle: the distinct byte strings and their counts.
    const std::string expected =
        Oracle("SELECT HEX(Unit), COUNT(*) FROM Goods GROUP BY HEX(Unit)", database);
    ASSERT_NE(expected.find(Hex("Шт") + "\t"), std::string::npos);
    ASSERT_NE(expected.find(Hex("шт") + "\t"), std::string::npos);
    const SendOutcome counts =
        client().Send("SELECT Unit, COUNT(*) AS cnt FROM Goods\r\n GROUP BY Unit");
    ASSERT_EQ(counts.reply.status, 'S') << counts.reply.errorText;
    std::set<std::string> actual;
    for (size_t row = 0; row < counts.reply.records.size(); ++row) {
      actual.insert((counts.reply.Absent(row, 0) ? "NULL" : Hex(counts.reply.Text(row, 0))) + "\t" +
                    std::to_string(static_cast<int>(Number(counts.reply, row, 1))));
    }
    EXPECT_EQ(actual, Lines(expected));

    const SendOutcome values = client().Send("SELECT DISTINCT Unit FROM Goods");
    ASSERT_EQ(values.reply.status, 'S') << values.reply.errorText;
    EXPECT_EQ(values.reply.records.size(), counts.reply.records.size());

    // The update changes exactly the rows holding 'ШТ.' byte for byte.
    const std::string before = Oracle("SELECT Good, HEX(Unit) FROM Goods ORDER BY Good", database);
    const std::string exactRows =
        Oracle("SELECT Good FROM Goods WHERE HEX(Unit) = HEX('ШТ.') ORDER BY Good", database);
    ASSERT_FALSE(exactRows.empty());
    const SendOutcome update =
        client().Send("UPDATE Goods SET Goods.Unit = 'шт' WHERE Goods.Unit = 'ШТ.'");
    ASSERT_EQ(update.reply.status, 'S') << update.reply.errorText;
    ASSERT_TRUE(update.reply.rowsChanged.has_value());
    EXPECT_EQ(static_cast<size_t>(update.reply.rowsChanged->at(0)),
              std::count(exactRows.begin(), exactRows.end(), '\n'));
    std::string expectedAfter;
    std::istringstream lines(before);
    for (std::string line; std::getline(lines, line);) {
      const std::string good = line.substr(0, line.find('\t'));
      expectedAfter += exactRows.find(good + "\n") != std::string::npos
                           ? good + "\t" + Hex("шт") + "\n"
                           : line + "\n";
    }
    EXPECT_EQ(Oracle("SELECT Good, HEX(Unit) FROM Goods ORDER BY Good", database), expectedAfter);
  }
}

TEST_F(BackEndTest, UpdateCountsTheRowsItMatchedAlsoWhenUnchanged) {
  const int64_t matched = CountWhere(client(), "Unit = 'кг'");
  ASSERT_GT(matched, 0);
  const SendOutcome outcome = client().Send("UPDATE Goods SET Unit = 'кг' WHERE Unit = 'кг'");
  ASSERT_TRUE(outcome.reply.rowsChanged.has_value()) << outcome.reply.errorText;
  EXPECT_EQ(outcome.reply.rowsChanged->at(0), matched);
}

TEST_F(BackEndTest, TableWithoutTransactionsIsRefusedBeforeAnythingChanges) {
  ASSERT_EQ(client()
                .Send("CREATE TABLE Plain (a INTEGER) ENGINE=MyISAM;\r\n"
                      "INSERT INTO Plain (a) SELECT 1 FROM Units WHERE Units.Ident = 'шт'")
                .reply.status,
            'E');
  const SendOutcome refused =
      client().Send("UPDATE Goods SET Unit = 'x' WHERE Good = 'G0001'\r\nUPDATE Plain SET a = 2");
  ASSERT_EQ(refused.reply.status, 'E');
  EXPECT_NE(refused.reply.errorText.find("MyISAM"), std::string::npos) << refused.reply.errorText;
  EXPECT_EQ(refused.reply.failedStatement, 1);
  EXPECT_EQ(Oracle("SELECT Unit FROM Goods WHERE Good = 'G0001'"), "шт\n");
  // Reading it is fine.
  EXPECT_EQ(client().Send("SELECT a FROM Plain").reply.status, 'S');
}

TEST_F(BackEndTest, SettingsForm) {
  // The socket form reaches the same database.
  setenv("NETBRG_DATABASE", server_->SocketAddress().c_str(), 1);
  const InitOutcome socket = client().Init();
  ASSERT_EQ(socket.status, 0) << socket.text;
  EXPECT_NE(socket.text.find("socket=" + server_->Socket()), std::string::npos) << socket.text;
  EXPECT_EQ(client().Send("SELECT Ident FROM Units").reply.records.size(), 34u);

  const InitOutcome tcp = [&] {
    setenv("NETBRG_DATABASE", server_->Address().c_str(), 1);
    return client().Init();
  }();
  EXPECT_EQ(tcp.text.substr(0, 14), "OK: 2 MariaDB ") << tcp.text;
  EXPECT_NE(tcp.text.find("host=127.0.0.1 port=" + std::to_string(server_->Port()) +
                          " dbname=morvane user=root"),
            std::string::npos)
      << tcp.text;

  setenv(
      "NETBRG_DATABASE",
      ("mariadb://root:secret@127.0.0.1:" + std::to_string(server_->Port()) + "/morvane").c_str(),
      1);
  const InitOutcome password = client().Init();
  EXPECT_EQ(password.status, -2);
  EXPECT_NE(password.text.find("~/.my.cnf"), std::string::npos) << password.text;
  setenv("NETBRG_DATABASE", "mariadb://root@127.0.0.1:1/morvane", 1);
  EXPECT_EQ(client().Init().status, -1);
}

}  // namespace
}  // namespace morvane::testing

// Last: it stops the shared server and starts it again.
#include "tests/transport_server_scenarios.h"
