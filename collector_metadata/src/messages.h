#pragma once
// The fixed user-facing refusals of identity and rank validation and of the
// record store. Kept together so that every check raises the same wording.
#include <string_view>

namespace collector_metadata::messages {

inline constexpr std::string_view TEXT = "수집자·티어 정보 형식을 확인하세요.";
inline constexpr std::string_view RANK = "티어 형식이 올바르지 않습니다.";
inline constexpr std::string_view POINTS = "RP 형식이 올바르지 않습니다.";
inline constexpr std::string_view RANKS_WITHOUT_COLLECTOR =
    "수집자 없이 티어만 연결할 수 없습니다.";
inline constexpr std::string_view PROFILE = "수집자 형식이 올바르지 않습니다.";
inline constexpr std::string_view BRIDGE_IDENTITY = "Bridge 수집자 식별 정보를 확인하세요.";
inline constexpr std::string_view TOO_MANY_RANKS = "경기별 티어 정보는 최대 50개까지 받습니다.";
inline constexpr std::string_view RANK_MATCH_ID = "티어와 수집할 경기 ID가 일치하지 않습니다.";
inline constexpr std::string_view PLACEMENT = "배치고사 정보가 올바르지 않습니다.";
inline constexpr std::string_view NO_TIME_ZONE = "경기 시각에 시간대가 없습니다.";
inline constexpr std::string_view BAD_START_TIME = "경기 시각 형식이 올바르지 않습니다: ";
inline constexpr std::string_view RECORDS_UNREADABLE = "기존 수집자 기록을 읽지 못했습니다.";

}  // namespace collector_metadata::messages
