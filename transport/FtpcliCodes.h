#pragma once
// The reply codes the FTP client gives the requests it ends by itself.
namespace FtpReply {
// RFC 959 4.2: "Service not available, closing control connection".
constexpr int ControlLost = 421;
constexpr int Aborted = 426;
constexpr int StepFailed = 500;
constexpr int DataFailed = 550;
} // namespace FtpReply
