// The processor proves itself with a certificate and a signed ECDH key; we answer with ours, and both derive the
// session key. All of it travels in the clear.

#include <redozuzo/channel/PellSecurity.h>

#include "channel/Security.h"
#include "foundation/crypto/Trust.h"

#include <redozuzo/foundation/crypto/ECDH.hpp>
#include <redozuzo/foundation/crypto/MsgDigest.hpp>
#include <redozuzo/foundation/crypto/PublicKeyContext.hpp>

using namespace PELL;
using namespace PELLSEC;
using namespace vqsrv::crypto;

namespace {

constexpr int FirstSuiteBState = 6;
constexpr std::uint32_t FirstSuiteBVersion = PackVersion(5, 1, 40);
constexpr std::size_t MaxPointSize = 256;

namespace CertificateRequest {
constexpr PELLHDR Header{10, 0xFF03, Command::GetCertificate, 0, SecurityFlag};
constexpr wire::U16 AlwaysOne{8};
} // namespace CertificateRequest

namespace CertificateReply {
constexpr wire::U16 CertificateLength{12};
constexpr wire::Bytes<3072> Certificate{14};
constexpr wire::U16 PointLength{3086};
constexpr wire::Bytes<MaxPointSize> Point{3088};
constexpr wire::U16 SignatureLength{3344};
constexpr wire::Bytes<256> Signature{3346};
using Buffer = std::array<std::uint8_t, wire::End(Signature)>;
} // namespace CertificateReply

namespace AgreementRequest {
constexpr PELLHDR Header{901, 0xFF04, Command::KeyAgreement, 0, SecurityFlag};
constexpr wire::U16 PointLength{8};
constexpr wire::Bytes<MaxPointSize> Point{10};
constexpr wire::Bytes<16> SendIv{884};
constexpr wire::U8 AlwaysOne{900};
} // namespace AgreementRequest

namespace AgreementReply {
constexpr wire::Bytes<16> RecvIv{12};
using Buffer = std::array<std::uint8_t, wire::End(RecvIv)>;
} // namespace AgreementReply

PELLERR CheckProcessor(CHANNEL& channel)
{
    if (const PELLERR status = UpdateStatus(channel); status != PELLERR_Success)
        return status;
    if (s_SecurityState >= FirstSuiteBState && s_PackedVersion < FirstSuiteBVersion) {
        VQ_LOG(Error,
               "PellSec_NegotiateEncryption: SuiteB/CNSA requires Zarn 5 v1.40 or later, "
               "returning PELLERR_AccessDenied (%u)\n",
               PELLERR_AccessDenied);
        return PELLERR_AccessDenied;
    }
    return IsKnownToBeTooOld() ? PELLERR_NotSupported : PELLERR_Success;
}

PELLERR GetCertificate(CHANNEL& channel, CertificateReply::Buffer& buffer)
{
    using namespace CertificateReply;
    Request<CertificateRequest::Header> request;
    request.Fields().Set(CertificateRequest::AlwaysOne, 1);
    const PELLERR status = Transact("PellSecurity: GetCertificate", channel, request, buffer, Signature.offset);
    if (status != PELLERR_Success)
        return status;

    // The signature comes last, so a reply may end where it does. One that overflows its field is refused later.
    const wire::View reply = ResponseIn(buffer);
    if (reply[SignatureLength] <= Signature.size && !reply.Take(Signature, reply[SignatureLength])) {
        VQ_LOG(Error, "PellSecurity: GetCertificate transaction failed (%u)\n", PELLERR_ProtocolError);
        return PELLERR_ProtocolError;
    }
    return PELLERR_Success;
}

bool ImportCertificate(wire::View reply, const PublicKeyContext& processor)
{
    const auto der = reply.Take(CertificateReply::Certificate, reply[CertificateReply::CertificateLength]);
    const VQSRV_RC result =
        der ? processor->ImportCertificate(der->data(), der->size(), Encoding::DER) : VQSRV_RC_InvalidSize;
    if (result != VQSRV_RC_Success) {
        VQ_LOG(Error, "PellSec_NegotiateEncryption: Certificate parse failed,returning PELLERR_AccessDenied (%u)\n",
               PELLERR_AccessDenied);
        VQ_LOG(Error, "PellSec_NegotiateEncryption: %s\n", VQSRV_GetMessage(result));
    }
    return result == VQSRV_RC_Success;
}

void LogValidation(VQSRV_RC result)
{
    if (result == VQSRV_RC_SelfSignedCertificate) {
        VQ_LOG(Warning, "PellSec_NegotiateEncryption: Certificate is self-signed and can't be validated\n");
    } else if (result == VQSRV_RC_DefaultCertificate) {
        VQ_LOG(Warning, "PellSec_NegotiateEncryption: Default Zarn certificate can't be validated\n");
    } else if (result != VQSRV_RC_Success) {
        VQ_LOG(Error, "PellSec_NegotiateEncryption: Unable to validate certificate\n");
        VQ_LOG(Error, "PellSec_NegotiateEncryption: %s\n", VQSRV_GetMessage(result));
    }
}

/// Only the CA files can refuse a certificate; the general validation is for the log.
bool IsTrusted(const PublicKeyContext& processor)
{
    LogValidation(processor->ValidateCertificate());
    return !trust::HasCaFiles() ||
           trust::VerifiesAgainstCaFiles(processor->GetInternalCertificate(), nullptr,
                                         "PellSec_NegotiateEncryption: Certificate is not trusted by the CA files");
}

/// The processor's ECDH key, provided that its certificate's key has signed it.
std::optional<wire::ByteSpan> VerifiedPoint(wire::View reply, const PublicKeyContext& processor)
{
    const auto point = reply.Take(CertificateReply::Point, reply[CertificateReply::PointLength]);
    const auto signature = reply.Take(CertificateReply::Signature, reply[CertificateReply::SignatureLength]);
    std::array<std::uint8_t, 64> digest{};
    if (point && signature &&
        _CreateMsgDigest(Algorithm::SHA_512, point->data(), point->size(), digest.data(), digest.size()) ==
            VQSRV_RC_Success &&
        processor->VerifyMsgDigest(Algorithm::SHA_512, digest.data(), digest.size(), signature->data(),
                                   signature->size()) == VQSRV_RC_Success)
        return point;
    VQ_LOG(Error, "PellSec_KeyAgreement_ECDHE: Unable to verify Zarn's ECDH public key\n");
    return std::nullopt;
}

/// Gives the context its key, and the request our half of the agreement.
bool DeriveSessionKey(wire::ByteSpan peerPoint, Context& context, wire::Writer request)
{
    const ECDH ecdh;
    const auto ourPoint = request[AgreementRequest::Point];
    std::size_t length = ourPoint.size();
    if (ecdh->SetCurve(Algorithm::ECDH_P384) != VQSRV_RC_Success || ecdh->GenerateKeyPair() != VQSRV_RC_Success ||
        ecdh->ExportOurPublicKey(ourPoint.data(), &length) != VQSRV_RC_Success ||
        ecdh->ImportPeerPublicKey(peerPoint.data(), peerPoint.size()) != VQSRV_RC_Success ||
        ecdh->ComputeSharedSecret() != VQSRV_RC_Success ||
        ecdh->DeriveKey(Algorithm::KDF_OXBY, &context.key) != VQSRV_RC_Success)
        return false;

    request.Set(AgreementRequest::PointLength, static_cast<std::uint16_t>(length));
    context.cipher->SetKey(&context.key);
    return true;
}

bool ChooseSendIv(Context& context, wire::Writer request)
{
    context.sendIv = {};
    if (GenerateRandomBytes(context.sendIv.bytes.data(), Iv::Size) != VQSRV_RC_Success)
        return false;
    request.Set(AgreementRequest::SendIv, context.sendIv.bytes);
    return true;
}

bool HashAgreement(wire::View request, wire::View reply, AgreementHash& hash)
{
    const MsgDigest digest(Algorithm::SHA_384);
    for (const wire::ByteSpan payload : {request[Header::Payload], reply[Header::Payload]})
        digest->Update(payload.data(), payload.size());
    if (digest->Finish(hash.data(), hash.size()) == VQSRV_RC_Success)
        return true;
    VQ_LOG(Error, "PellSecurity: Can't generate KeyAgreement packet hash, returns PELLERR_AccessDenied(%u)\n",
           PELLERR_AccessDenied);
    return false;
}

PELLERR AgreeKey(CHANNEL& channel, Context& context, wire::ByteSpan peerPoint)
{
    Request<AgreementRequest::Header> request;
    request.Fields().Set(AgreementRequest::AlwaysOne, 1);
    if (!ChooseSendIv(context, request.Fields()) || !DeriveSessionKey(peerPoint, context, request.Fields()))
        return PELLERR_AccessDenied;

    AgreementReply::Buffer buffer{};
    const PELLERR status = Transact("PellSecurity: KeyAgreement", channel, request, buffer, buffer.size());
    if (status != PELLERR_Success)
        return status;

    const wire::View reply(buffer);
    context.recvIv = {reply[AgreementReply::RecvIv]};
    return HashAgreement(wire::View(request), reply, context.agreementHash) ? PELLERR_Success : PELLERR_AccessDenied;
}

PELLERR Negotiate(CHANNEL& channel, Context& context)
{
    if (const PELLERR status = CheckProcessor(channel); status != PELLERR_Success)
        return status;
    CertificateReply::Buffer buffer{};
    if (const PELLERR status = GetCertificate(channel, buffer); status != PELLERR_Success)
        return status;

    const wire::View reply = ResponseIn(buffer);
    const PublicKeyContext processor;
    if (!ImportCertificate(reply, processor) || !IsTrusted(processor))
        return PELLERR_AccessDenied;
    const auto point = VerifiedPoint(reply, processor);
    return point ? AgreeKey(channel, context, *point) : PELLERR_AccessDenied;
}

} // namespace

PELLERR PellSec_NegotiateEncryption(HCHANNEL channel)
{
    SecurityCall call("PellSec_NegotiateEncryption", channel);
    if (call.RequireContext().Refused())
        return call.Status();

    // A session belongs to the key under which it was opened.
    secret::Wipe(call.GetContext()->sessionId);
    channel->bNeedsNegotiation = true;
    const PELLERR status = CatchOutOfMemory([&] { return Negotiate(*channel, *call.GetContext()); });
    channel->bNeedsNegotiation = status != PELLERR_Success;
    return status;
}
