#pragma once
// stabscan's exit statuses.
namespace stabcrit::stabscan {

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitOutputFailed = 1;  // an output not written
inline constexpr int ExitWrongInput = 2;    // a usage error, or input that does not read
inline constexpr int ExitUnresolved = 3;    // --certify, --frame: something left unresolved

}  // namespace stabcrit::stabscan
