// Suites that run once over every kind of host file system (support/
// host_fs_bed.h): the parameter is the kind, the fixture holds its bed.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host_fs_bed.h"
#include "platform/dos/dos_names.h"

namespace kt_test {

class BedTest : public ::testing::TestWithParam<const HostFsKind*> {
protected:
    const HostFsTraits& traits() const { return GetParam()->traits; }
    std::unique_ptr<HostFsBed> bed = GetParam()->make();
};

// Test names end in the kind's name.
inline std::string kind_name(const ::testing::TestParamInfo<const HostFsKind*>& info) { return info.param->name; }

// A host path as a host spells it: on a host that matches names in any case
// a lookup may answer in the spelling it was asked in.
inline bool same_host_path(const std::string& a, const std::string& b, bool case_sensitive) {
    if (case_sensitive || a.size() != b.size()) return a == b;
    return kt::same_dos_name(a, b);
}

}  // namespace kt_test

// Skips a test that needs what this kind of host file system lacks.
#define KT_SKIP_UNLESS(condition, why) \
    if (!(condition)) GTEST_SKIP() << GetParam()->name << ": " << why
