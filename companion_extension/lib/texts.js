// Every Korean text the service worker and the popup show, in one place.
const Texts = {
  providers: { kakao: '카카오', steam: 'Steam', psn: 'PlayStation', xbox: 'Xbox', epic: 'Epic Games' },
  unnamed: '이름 미확인',
  matches: (count) => `${count}경기`,
  status: {
    checking: '수집기 상태를 확인하는 중…',
    running: (version) => `수집기 연결됨 · 버전 ${version}`,
    idle: 'Bridge 최근 경기 목록 탭을 열어 두고 “여러 계정 스캔”을 누르세요.',
    waiting: '수집기가 경기 목록을 기다립니다. 열린 Bridge 탭의 목록을 보냅니다.',
    stopped: '수집기가 실행 중이 아닙니다. 수집기를 실행한 뒤 다시 시도하세요.',
  },
  outcomes: {
    accepted: '수집기가 받았습니다',
    refused: '수집기가 거절했습니다',
    invalid: '보내지 못했습니다',
  },
  ranksDropped: '티어 정보를 수집기가 받지 않아 경기 목록만 보냈습니다.',
  scan: {
    sending: '수집기에 요청하는 중…',
    started: '여러 계정 스캔을 시작했습니다. 열린 Bridge 탭의 목록을 차례로 보냅니다.',
    // Outcomes of a scan that was not started: what to do about it.
    noTab: '열린 Bridge 탭이 없어 스캔을 시작하지 않았습니다. Bridge에 로그인해 최근 경기 목록 탭을 연 뒤 다시 누르세요.',
    reload: '열린 Bridge 탭에서 확장 프로그램이 아직 동작하지 않아 스캔을 시작하지 않았습니다. 확장 프로그램을 설치하기 전에 열어 둔 Bridge 탭은 새로 고침(F5)한 뒤 다시 누르세요.',
  },
  identity: {
    saved: '저장했습니다. Bridge 페이지에 프로필이 보이지 않을 때 이 계정으로 보냅니다.',
    cleared: '지웠습니다. 프로필이 보이지 않는 페이지의 목록은 이름 없이 보냅니다.',
    badNickname: '닉네임을 1~64자로 입력하세요. 줄바꿈 같은 제어 문자는 쓸 수 없습니다.',
    badProvider: '플랫폼을 선택하세요.',
  },
  badge: {
    stopped: '리플레이 수집기: 실행 중이 아님',
    waiting: '리플레이 수집기: 경기 목록을 기다리는 중',
    accepted: '리플레이 수집기: 경기 목록을 보냈습니다',
    refused: '리플레이 수집기: 경기 목록을 보내지 못했습니다',
    idle: '리플레이 수집기 연결',
  },
};

if (typeof module === 'object') module.exports = Texts;
