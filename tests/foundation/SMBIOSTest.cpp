#include <redozuzo/foundation/SMBIOS.hpp>

#include "foundation/SMBIOSSource.h"
#include "simulator/Smbios.h"
#include "support/Test.h"

namespace {

using vqsrv::SMBIOS;
using vqsrv::SMBios;

class Smbios : public testing::Test {
protected:
    /// A reader of the table as it is now.
    SMBIOS Read() const
    {
        table.Install(test::disk);
        return SMBIOS(true);
    }

    static SMBIOS Read(const sim::Bytes& bytes)
    {
        sim::Smbios::Install(test::disk, bytes);
        return SMBIOS(true);
    }

    sim::SmbiosRecord& AddFirmware(std::uint8_t firmwareType, std::uint8_t length = 23)
    {
        return table.Add(216, length).Put(4, {firmwareType, 0});
    }

    sim::Smbios table;
};

std::string UuidOf(SMBIOS& smbios)
{
    return vqsrv::GUIDtoCStrA(*smbios.GetSystemUUID()).c_str();
}

constexpr char NullUuid[] = "00000000-0000-0000-0000-000000000000";

TEST_F(Smbios, EachTextComesFromItsOwnField)
{
    const struct {
        std::uint8_t type;
        std::uint8_t offset;
        const char* (SMBIOS::*getter)();
    } fields[] = {
        {0, 4, &SMBIOS::GetRomVendor},
        {0, 5, &SMBIOS::GetRomFamily},
        {0, 8, &SMBIOS::GetRomDate},
        {1, 4, &SMBIOS::GetSystemManufacturer},
        {1, 5, &SMBIOS::GetSystemProductName},
        {1, 6, &SMBIOS::GetSystemVersionString},
        {1, 7, &SMBIOS::GetSystemSerialNumber},
        {1, 25, &SMBIOS::GetSystemSKU},
        {1, 26, &SMBIOS::GetSystemFamily},
        {2, 4, &SMBIOS::GetBaseBoardManufacturer},
        {2, 5, &SMBIOS::GetBaseBoardProduct},
        {2, 6, &SMBIOS::GetBaseBoardVersionString},
        {2, 7, &SMBIOS::GetBaseBoardSerialNumber},
        {3, 4, &SMBIOS::GetChassisManufacturer},
        {3, 7, &SMBIOS::GetChassisSerialNumber},
        {3, 8, &SMBIOS::GetChassisAssetTag},
        {193, 7, &SMBIOS::GetOemRomName},
        {193, 8, &SMBIOS::GetOemRomDate},
        {193, 9, &SMBIOS::GetPowerPICVersionString},
        {195, 4, &SMBIOS::GetSystemId},
    };
    for (const auto& [type, offset, getter] : fields) {
        SCOPED_TRACE(testing::Message() << "type " << +type << ", byte " << +offset);
        const auto length = static_cast<std::uint8_t>(offset + 1);
        table = {};
        table.Add(type, length).strings = {"decoy"};
        table.Add(type, length).String(offset, "of a later record");
        EXPECT_STREQ((Read().*getter)(), "");

        table = {};
        table.Add(type, length).String(3, "decoy").String(offset, "wanted");
        EXPECT_STREQ((Read().*getter)(), "wanted");

        // One byte short: where the field would be, the first string begins with what looks like its number.
        table = {};
        table.Add(type, offset).strings = {"\x02", "beyond the record"};
        EXPECT_STREQ((Read().*getter)(), "");
    }
}

TEST_F(Smbios, ReadsNumbersAndTheUuid)
{
    table.Add(0, 24).Put(20, {2, 8, 3, 4});
    table.AddSystem();
    table.Add(195, 7).Put(5, {0x3B, 0x0A});
    SMBIOS smbios = Read();

    EXPECT_EQ(smbios.GetRomMajorVersion(), 2);
    EXPECT_EQ(smbios.GetRomMinorVersion(), 8);
    EXPECT_EQ(smbios.GetEcMajorVersion(), 3);
    EXPECT_EQ(smbios.GetEcMinorVersion(), 4);
    EXPECT_EQ(smbios.GetPlatformId(), 0x0A3B);
    EXPECT_EQ(smbios.GetPlatformIdString(), "!0A3B");
    EXPECT_EQ(UuidOf(smbios), "33221100-5544-7766-8899-aabbccddeeff");
}

TEST_F(Smbios, AFieldThatIsOnlyPartlyThereIsMissing)
{
    table.Add(1, 23).Put(8, sim::Bytes(15, 0xAA)).strings = {"text"};
    table.Add(195, 6).Put(5, {0x34}).strings = {"text"};
    table.Add(224, 4).strings = {"\x0F\x0F\x03"};
    table.Add(216, 5).Put(4, {9});
    AddFirmware(8, 11).Put(10, {0x12}).strings = {"text"};
    AddFirmware(9, 16).Put(9, sim::Bytes(7, 1)).strings = {"text"};
    SMBIOS smbios = Read();

    EXPECT_EQ(UuidOf(smbios), NullUuid);
    EXPECT_EQ(smbios.GetPlatformId(), 0);
    EXPECT_EQ(smbios.GetPlatformIdString(), "");
    EXPECT_EQ(smbios.GetTPMStatus(), 0);
    EXPECT_EQ(smbios.GetTPMType(), 0);
    EXPECT_EQ(smbios.CountVersionRecordsByFirmwareType(9), 1U);
    EXPECT_EQ(smbios.GetCPLDVersion(0), 0);
    EXPECT_EQ(smbios.GetSPSVersionString(), "");
}

TEST_F(Smbios, DecodesTheTpmStatus)
{
    sim::SmbiosRecord& tpm = table.Add(224, 7);
    for (const std::uint8_t status : sim::Bytes{1, 2, 4, 8}) {
        tpm.Put(4, {status, 0, static_cast<std::uint8_t>(0xF1 + status)});
        SMBIOS smbios = Read();
        EXPECT_EQ(smbios.IsTPMInstalled(), status <= 2);
        EXPECT_EQ(smbios.IsTPMEnabled(), status == 1);
        EXPECT_EQ(smbios.IsTPMDisabled(), status == 2);
        EXPECT_EQ(smbios.IsTPMMeasuringOptionROMs(), status == 4);
        EXPECT_EQ(smbios.IsTPMHidden(), status == 8);
        EXPECT_EQ(smbios.GetTPMType(), 1 + status);
        EXPECT_EQ(smbios.IsTCMInstalled(), status == 2);
    }
}

TEST_F(Smbios, AFirmwareVersionRecordOutranksTheOtherRomRecord)
{
    table.Add(193, 28)
        .String(6, "old date")
        .String(9, "old pic")
        .String(22, "old cpld")
        .String(27, "last")
        .Put(10, {0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0x06});
    {
        SMBIOS smbios = Read();
        EXPECT_EQ(smbios.GetBBDate(), "old date");
        EXPECT_STREQ(smbios.GetCPLDName(0), "old cpld");
        EXPECT_EQ(smbios.GetCPLDVersion(0), 0x0201);
    }

    AddFirmware(3).String(7, "date");
    AddFirmware(4).String(7, "pic");
    AddFirmware(8).String(6, "cpld").Put(10, {0x01, 0x02});
    AddFirmware(9).Put(9, {0x00, 0x04, 0x00, 0x01, 0xAB, 0xCD, 0x03, 0x81});
    SMBIOS smbios = Read();
    EXPECT_EQ(smbios.GetBBDate(), "date");
    EXPECT_STREQ(smbios.GetPowerPICVersionString(), "pic");
    EXPECT_STREQ(smbios.GetCPLDName(0), "cpld");
    EXPECT_EQ(smbios.GetCPLDVersion(0), 0x0102);
    EXPECT_EQ(smbios.GetSPSVersionString(), "0004.0001.abcd.0381");

    EXPECT_STREQ(smbios.GetCPLDName(5), "last");
    EXPECT_EQ(smbios.GetCPLDVersion(5), 0x0605);
    for (const int index : {-1, 6}) {
        EXPECT_STREQ(smbios.GetCPLDName(index), "");
        EXPECT_EQ(smbios.GetCPLDVersion(index), 0);
    }
}

TEST_F(Smbios, AShortOtherRomRecordListsNoCplds)
{
    table.Add(193, 27).String(22, "cpld").Put(10, {1, 2});
    EXPECT_STREQ(Read().GetCPLDName(0), "");
    EXPECT_EQ(Read().GetCPLDVersion(0), 0);
}

TEST_F(Smbios, TheRomVersionFallsBackToTheBiosNumbers)
{
    const struct {
        const char* text;
        sim::Bytes numbers;
        const char* expected;
    } cases[] = {
        {"v2.80 (03/14/2022)", {1, 5}, "2.80"},
        {"v2.80", {1, 5}, "1.05"},
        {"V2.80 ", {254, 100}, "254.100"},
        {"v2-80 ", {0, 5}, ""},
        {"v2.801 ", {255, 5}, ""},
        {"none", {1}, ""},
    };
    for (const auto& [text, numbers, expected] : cases) {
        table = {};
        table.Add(0, static_cast<std::uint8_t>(20 + numbers.size())).Put(20, numbers);
        AddFirmware(1).String(7, text);
        EXPECT_EQ(Read().GetRomVersionString(), expected) << text;
    }
}

TEST_F(Smbios, FindsRecordsByTypeHandleAndFirmwareType)
{
    AddFirmware(8);
    table.Add(42, 6).Put(4, {8}).strings = {"one", "two"};
    AddFirmware(1);
    AddFirmware(8);
    SMBIOS smbios = Read();
    const auto record = [&](int position) {
        return smbios.GetRecordByHandle(static_cast<std::uint16_t>(0x100 + position));
    };

    ASSERT_NE(record(3), nullptr);
    EXPECT_EQ(record(4), nullptr);
    EXPECT_EQ(smbios.GetFirstRecordOfType(42), record(1));
    EXPECT_EQ(smbios.GetFirstRecordOfType(256 + 42), nullptr);
    EXPECT_EQ(smbios.GetRecordByType(42, 1), nullptr);
    EXPECT_EQ(smbios.GetRecordByType(216, 1), record(2));
    EXPECT_EQ(smbios.CountRecordsByType(216), 3U);
    EXPECT_THAT(smbios.GetRecordListByType(216), ElementsAre(record(0), record(2), record(3)));
    EXPECT_EQ(smbios.GetVersionRecordByFirmwareType(8, 1), record(3));
    EXPECT_THAT(smbios.GetVersionRecordListByFirmwareType(8), ElementsAre(record(0), record(3)));

    EXPECT_STREQ(SMBIOS::GetString(record(1), 2), "two");
    for (const std::uint32_t number : {0U, 3U, 4U, UINT32_MAX})
        EXPECT_STREQ(SMBIOS::GetString(record(1), number), "");
    EXPECT_STREQ(SMBIOS::GetString(record(0), 2), "");
    EXPECT_STREQ(SMBIOS::GetString(nullptr, 1), "");
}

TEST_F(Smbios, ListsWholeReservedMemoryAreas)
{
    table.Add(229, 4 + 16 + 16 + 15).Put(4, {1, 2, 3, 4}).Put(20, {5, 6, 7, 8, 9}).Put(36, {0xEE, 0, 0, 0});
    table.Add(229, 4 + 16).Put(4, {8, 7, 6, 5});
    SMBIOS smbios = Read();

    const auto areas = smbios.GetReservedMemoryAreaList();
    ASSERT_THAT(areas, SizeIs(3));
    EXPECT_EQ(areas[1]->entry[4], 9);
    EXPECT_EQ(smbios.GetReservedMemoryArea(0x04030201), areas[0]);
    EXPECT_EQ(smbios.GetReservedMemoryArea(0x05060708), areas[1]);
    EXPECT_EQ(smbios.GetReservedMemoryArea(0xEE), nullptr);
}

TEST_F(Smbios, ADamagedRecordEndsTheWalk)
{
    const std::string first = "0205000101610000"; // a board made by "a"
    const std::string chassis = "0305020101";
    const struct {
        const char* damage;
        std::string rest;
        std::uint32_t chassisRecords;
        const char* maker;
    } cases[] = {
        {"none", "7f0401010000" + chassis + "620000", 1, "b"},
        {"length 0", "7f0001010000" + chassis + "620000", 0, ""},
        {"length 3", "7f03010000" + chassis + "620000", 0, ""},
        {"cut in the header", "03", 0, ""},
        {"cut in the fields", "0306020101", 0, ""},
        {"cut in a string", chassis + "6262", 1, ""},
        {"cut behind a string", chassis + "620063", 1, "b"},
    };
    for (const auto& [damage, rest, chassisRecords, maker] : cases) {
        SCOPED_TRACE(damage);
        SMBIOS smbios = Read(test::FromHex(first + rest));
        EXPECT_STREQ(smbios.GetBaseBoardManufacturer(), "a");
        EXPECT_EQ(smbios.CountRecordsByType(3), chassisRecords);
        EXPECT_STREQ(smbios.GetChassisManufacturer(), maker);
        EXPECT_STREQ(SMBIOS::GetString(smbios.GetFirstRecordOfType(3), 2), "");
    }
}

TEST_F(Smbios, TheFileMustHaveAPlausibleSize)
{
    table.AddSystem();
    for (const auto& [fileSize, valid] : {std::pair{31U, false}, {65535U, true}, {65536U, false}}) {
        sim::Bytes bytes = table.Encode();
        bytes.resize(fileSize - 31);
        EXPECT_EQ(Read(bytes).IsValid(), valid) << fileSize;
    }
}

TEST_F(Smbios, TriesAgainUntilThereIsATableAndThenKeepsIt)
{
    EXPECT_FALSE(SMBios.IsValid());
    EXPECT_EQ(UuidOf(SMBios), NullUuid);

    table.AddSystem();
    table.Install(test::disk);
    const char* const product = SMBios.GetSystemProductName();
    EXPECT_STREQ(product, "Simulated Server");

    std::filesystem::remove(test::disk.Path(sim::Smbios::Path));
    EXPECT_TRUE(SMBios.Load());
    EXPECT_EQ(SMBios.GetSystemProductName(), product);
}

TEST_F(Smbios, FindsAWholeEntryPointInTheBiosArea)
{
    sim::Packet area;
    area.Put(3, "_SM_").Put(101, "_SM_").Put(117, "_DMI_").Put16(123, 0x1234).Put32(125, 0xE0000);

    const auto location = smbios::FindTable(area.bytes);
    ASSERT_TRUE(location);
    EXPECT_EQ(location->length, 0x1234);
    EXPECT_EQ(location->address, 0xE0000U);

    area.bytes.pop_back();
    EXPECT_FALSE(smbios::FindTable(area.bytes));
}

} // namespace
