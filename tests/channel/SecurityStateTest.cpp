#include "support/SecuredChannel.h"

using namespace test;

namespace {

constexpr std::uint16_t Status = sim::Processor::StatusCommand;

struct Generation {
    std::uint8_t type;
    std::uint8_t generation;
    std::uint8_t state;
    std::size_t replySize;
    int support;
};

/// The library keeps the generation, so each case needs a process of its own.
using SecuritySupport = testing::TestWithParam<Generation>;

bool IsSecured(CHANNELPURPOSE type)
{
    const std::size_t before = processor.Received(sim::Security::KeyAgreementCommand).size();
    EXPECT_EQ(PellPing(PELL::Channel(type).Handle()), PELLERR_Success);
    return processor.Received(sim::Security::KeyAgreementCommand).size() > before;
}

} // namespace

TEST_P(SecuritySupport, FollowsTheStatusReply)
{
    const auto& [type, generation, state, replySize, support] = GetParam();
    processor.identity = {.type = type, .generation = generation, .securityState = state};
    processor.faults.On(Status).Always().Truncate(replySize);
    const PELL::Initializer initializer;
    const bool supported = support >= PELL_Security_Supported;

    EXPECT_EQ(PellIsSecuritySupported(), supported);
    EXPECT_EQ(PellIsSecuritySupported(), supported);
    EXPECT_EQ(PellHasCredentials(), !supported);
    ASSERT_THAT(processor.received, SizeIs(1));
    EXPECT_EQ(processor.received[0].bytes, FromHex("080001ff02000000"));

    EXPECT_EQ(PellIsSecurityRequired(), support == PELL_Security_Required);
    EXPECT_THAT(processor.received, SizeIs(supported ? 2 : 1));
    EXPECT_EQ(PellGetSecuritySupport(), support);
    EXPECT_EQ(PellVerifyCredentials(), support == PELL_Security_Required ? PELLERR_AccessDenied : PELLERR_Success);
    EXPECT_EQ(IsSecured(PELL_Purpose_General), supported);
}

INSTANTIATE_TEST_SUITE_P(Processors, SecuritySupport,
                         testing::Values(Generation{3, 5, 4, 100, PELL_Security_NotSupported},
                                         Generation{4, 5, 4, 100, PELL_Security_NotSupported},
                                         Generation{5, 5, 4, 100, PELL_Security_NotSupported},
                                         Generation{6, 0, 4, 100, PELL_Security_NotSupported},
                                         Generation{6, 4, 4, 100, PELL_Security_NotSupported},
                                         Generation{6, 5, 3, 69, PELL_Security_NotSupported},
                                         Generation{6, 5, 3, 72, PELL_Security_Supported},
                                         Generation{6, 5, 3, 100, PELL_Security_Supported},
                                         Generation{7, 6, 4, 100, PELL_Security_Required}));

TEST(SecurityState, StaysUnknownUntilAWholeStatusReplyComes)
{
    const PELL::Initializer initializer;
    for (const std::size_t size : {8U, 11U, 12U, 68U}) {
        processor.faults.On(Status).Truncate(size);
        EXPECT_EQ(PellIsSecuritySupported(), -1) << size;
    }
    processor.faults.On(Status).Always().Rewrite([](sim::Packet& reply) { reply.Put32(8, 1); });
    EXPECT_EQ(PellIsSecurityRequired(), -1);
    EXPECT_EQ(PellGetSecuritySupport(), PELL_Security_Unknown);
    EXPECT_EQ(PellHasCredentials(), 0);

    const PELL::Channel channel(PELL_Purpose_General);
    EXPECT_EQ(PellPing(channel.Handle()), PELLERR_BrokenPipe);
    processor.faults.Clear();
    EXPECT_EQ(PellPing(channel.Handle()), PELLERR_Success);
    EXPECT_THAT(processor.Received(sim::Security::KeyAgreementCommand), SizeIs(1));

    processor.faults.On(Status).Always().Drop();
    EXPECT_EQ(PellGetSecuritySupport(), PELL_Security_Supported) << "the last answer stands";
}

TEST(SecurityState, OnlyFourChannelTypesAreSecured)
{
    const PELL::Initializer initializer;
    for (CHANNELPURPOSE type = 0; type < 10; ++type)
        EXPECT_EQ(IsSecured(type), type == 0 || type == 1 || type == 4 || type == 5) << type;
    EXPECT_EQ(PellSec_GetContextSize(), 688U);
}

TEST(SecurityState, CanBeSwitchedOffOnceTheModuleIsUp)
{
    PellDisableSecurity();
    const PELL::Initializer initializer;
    EXPECT_FALSE(IsPellDisableSecurity());

    PellDisableSecurity();
    EXPECT_TRUE(IsPellDisableSecurity());
    EXPECT_EQ(PellIsSecuritySupported(), 0);
    EXPECT_EQ(PellIsSecurityRequired(), 0);
    EXPECT_EQ(PellGetSecuritySupport(), PELL_Security_NotSupported);
    EXPECT_EQ(PellHasCredentials(), 1);
    EXPECT_EQ(PellVerifyCredentials(), PELLERR_NotSupported);
    EXPECT_THAT(processor.received, IsEmpty());
    EXPECT_FALSE(IsSecured(PELL_Purpose_General));

    PellEnableSecurity();
    EXPECT_TRUE(IsSecured(PELL_Purpose_General));
}
