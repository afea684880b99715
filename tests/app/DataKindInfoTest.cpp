// The rows of the data kinds, from which the tables of kinds are made: one row per kind
// from 1 to 152 in order, and rows that agree with each other where they share a manager.
#include <gtest/gtest.h>

#include <iterator>
#include <map>

#include "app/document/DataKindInfo.h"
#include "app/document/DocManagerTable.h"
#include "app/document/FileKindDispatch.h"
#include "common/DataKinds.h"

namespace {

TEST(DataKindInfo, OneRowPerKindInKindOrder) {
  const std::vector<DataKindInfo>& rows = DataKindInfos();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kDataKindLast));
  for (int kind = 1; kind <= kDataKindLast; ++kind) {
    const DataKindInfo* row = FindDataKindInfo(kind);
    ASSERT_NE(row, nullptr) << kind;
    EXPECT_EQ(row->dataKind, kind);
  }
  for (int outside : {0, -1, kDataKindLast + 1}) EXPECT_EQ(FindDataKindInfo(outside), nullptr) << outside;
}

TEST(DataKindInfo, KindsOfOneManagerPlaceShareRoleAndMaker) {
  std::map<int, const DataKindInfo*> firstOfPlace;
  for (const DataKindInfo& row : DataKindInfos()) {
    if (row.managerPlace < 0) {
      EXPECT_EQ(row.make, nullptr) << row.dataKind;
      EXPECT_EQ(FindDocManagerRow(row.dataKind), -1) << row.dataKind;
      continue;
    }
    ASSERT_NE(row.make, nullptr) << row.dataKind;
    auto [it, added] = firstOfPlace.emplace(row.managerPlace, &row);
    if (!added) {
      EXPECT_EQ(row.role, it->second->role) << row.dataKind;
      EXPECT_EQ(row.make, it->second->make) << row.dataKind;
    }
  }
  // The manager table has one row per place, in place order.
  for (const DataKindInfo& row : DataKindInfos()) {
    if (row.managerPlace < 0) continue;
    EXPECT_EQ(FindDocManagerRow(row.dataKind),
              std::distance(firstOfPlace.begin(), firstOfPlace.find(row.managerPlace)))
        << row.dataKind;
  }
  EXPECT_EQ(firstOfPlace.size(), DocManagerRows().size());
}

TEST(DataKindInfo, AnOpenerComesWithItsFileDialog) {
  std::size_t dialogs = 0;
  for (const DataKindInfo& row : DataKindInfos()) {
    if (row.opener != nullptr) {
      EXPECT_NE(row.filter, nullptr) << row.dataKind;
    }
    if (row.filter == nullptr) continue;
    ++dialogs;
    EXPECT_NE(row.dialogTitle, nullptr) << row.dataKind;
    const FileKindEntry* entry = FindFileKindEntry(row.dataKind);
    ASSERT_NE(entry, nullptr) << row.dataKind;
    EXPECT_EQ(entry->opener, row.opener) << row.dataKind;
  }
  EXPECT_EQ(dialogs, FileKindEntries().size());
}

}  // namespace
