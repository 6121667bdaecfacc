/*
 * Runs the real CPU, memory, disk-space, battery and disk-health readers on the current machine
 * and checks that each reading is either absent or self-consistent. The pure disk-space conversion
 * is checked separately with fixed numbers.
 */
#include "performance/BatteryHealthService.h"
#include "performance/CPUOptimizingService.h"
#include "performance/DiskHealthService.h"
#include "performance/FileSystemService.h"
#include "performance/RAMOptimizingService.h"
#include "shared/time/TimeProvider.h"
#include "support/QtTestLoop.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The real readers on whatever this machine is (no battery, a virtual disk,
// a container): each must give an answer or a clean absence, never an error.
TEST(RealMonitorsTest, ReadThisMachineWithoutError)
{
    // With a 5 ms sampling interval, no load exists before the first interval ends; after 30 ms of
    // events one may be present.
    CPUOptimizingService cpu(CPUOptimizingService::Readers::system(), 5ms);
    EXPECT_FALSE(cpu.currentCPULoad());
    testsupport::processEventsFor(30ms);
    if (const auto load = cpu.currentCPULoad())
        EXPECT_GE(load->numOfCPUs, 1u);
    const auto heavy = testsupport::runTask(cpu.highCPUConsumingProcesses(1s, 0.0, {}));
    for (const ProcessCPUInfo& process : heavy)
        EXPECT_GT(process.pid, 0);

    RAMOptimizingService ram;
    const auto memory = ram.getMemoryUsage();
    ASSERT_TRUE(memory);
    EXPECT_GT(memory->total, 0u);
    EXPECT_LE(memory->free, memory->total);
    EXPECT_FALSE(ram.getTopMemoryProcesses(5).empty()) << "this test process itself belongs to the user";

    const FileSystemService fileSystem(std::make_shared<TimeProvider>());
    const auto space = fileSystem.getDiskSpace();
    ASSERT_TRUE(space);
    // Free and used must add up to total with nothing left over.
    EXPECT_EQ(space->free + space->used, space->total);

    const auto readings = BatteryHealthService().getBatteryInfo();
    if (readings)
        EXPECT_EQ(readings->designCycleCount, 1000);

    const DiskHealthService disk;
    const auto status = testsupport::runTask(disk.getSMARTStatus(QStringLiteral("disk0")));
    if (status)
        EXPECT_FALSE(status->isEmpty());
}

TEST(FileSystemServiceTest, UsedSpaceNeverWrapsBelowZero)
{
    // Available above total is clamped: free becomes the 800 total and used is 0 rather than
    // wrapping below zero.
    const DiskSpace odd = FileSystemService::diskSpaceFrom({.available = 900, .total = 800});
    EXPECT_EQ(odd.free, 800u);
    EXPECT_EQ(odd.used, 0u);
    EXPECT_EQ(odd.total, 800u);
    const DiskSpace normal = FileSystemService::diskSpaceFrom({.available = 10, .total = 80});
    // Used is total minus available: 80 − 10 = 70.
    EXPECT_EQ(normal, (DiskSpace{10, 70, 80}));
}

} // namespace
