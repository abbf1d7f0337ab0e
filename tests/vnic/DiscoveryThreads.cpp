/*
 * Lets eight threads make the first SMBIOS and VNIC queries together, and checks that they end up
 * with the same table.
 */
#include <redozuzo/vnic/VNIC.hpp>

#include "simulator/Smbios.h"
#include "support/Test.h"

#include <redozuzo/foundation/SMBIOS.hpp>

#include <latch>
#include <thread>

TEST(Discovery, ThreadsThatAskFirstTogetherShareOneTable)
{
    sim::Smbios table;
    table.AddSystem();
    table.AddHostInterface({sim::RedfishOverIp{.hostName = "bmc.test"}.Encode()});
    table.Install(test::disk);

    std::array<const char*, 8> products{};
    std::latch start(products.size());
    std::vector<std::jthread> threads;
    for (const char*& product : products) {
        // Each thread writes its own array element, so no lock is needed.
        threads.emplace_back([&] {
            start.arrive_and_wait();
            product = vqsrv::SMBios.GetSystemProductName();
            EXPECT_EQ(Zarn::VNIC::GetFQDN(), "bmc.test");
        });
    }
    // Joins the threads before their results are read.
    threads.clear();

    // Compares pointers, not text.
    EXPECT_THAT(products, testing::Each(vqsrv::SMBios.GetSystemProductName()));
}
