// Test fixtures: DxccManagers loaded into in-memory databases, either from the prefix table built
// into the library or from rows a test chooses.
#pragma once

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>

#include "db/app_database.h"
#include "db/database_location.h"
#include "dxcc/dxcc_manager.h"
#include "dxcc/prefix_row.h"
#include "support/wait.h"

namespace voxpile {

// A loaded DxccManager with a database of its own. No rows: the built-in table.
class TestDxcc {
 public:
  explicit TestDxcc(QList<PrefixRow> rows = {})
      : database_([]() -> QCoro::Task<DatabaseBootstrap> { co_return DatabaseBootstrap{}; }),
        manager_(database_) {
    if (!rows.isEmpty()) waitOrThrow(manager_.replacePrefixes(std::move(rows)));
    waitOrThrow(manager_.loadDxcc());
  }

  const DxccManager& manager() const { return manager_; }

 private:
  AppDatabase database_;
  DxccManager manager_;
};

// The built-in table, loaded once for each test suite.
class BundledDxccTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { bundled_ = std::make_unique<TestDxcc>(); }
  static void TearDownTestSuite() { bundled_.reset(); }

  static const DxccManager& dxcc() { return bundled_->manager(); }

 private:
  static inline std::unique_ptr<TestDxcc> bundled_;
};

}  // namespace voxpile
