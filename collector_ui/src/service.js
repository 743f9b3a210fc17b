// Talking to the collector: page actions post JSON and read its error reply.

const STATE_TIMEOUT_MS = 10000;
const ACTION_TIMEOUT_MS = 60000;
const NO_ANSWER = '수집기가 응답하지 않았습니다. 잠시 후 다시 시도하세요.';

// The service's own texts that the page recognises (its replies).
const SERVICE = {
  httpsOnly: 'PUBG Bridge의 HTTPS 경기 링크 또는 match.로 시작하는 경기 ID만 입력하세요.',
  badLink: '경기 링크가 올바르지 않습니다. Bridge의 해당 2D 리플레이 주소를 복사하세요.',
  linkCount: '경기 링크를 1~50개 입력하세요.',
  badNickname: '수집자·티어 정보 형식을 확인하세요.',
  busy: '이미 수집 중입니다. 완료하거나 중지한 뒤 다시 시작하세요.',
};

class ActionError extends Error {}

async function fetchWithTimeout(path, options, ms) {
  const controller = new AbortController();
  const timer = window.setTimeout(() => controller.abort(), ms);
  try {
    return await fetch(path, { ...options, cache: 'no-store', signal: controller.signal });
  } finally {
    window.clearTimeout(timer);
  }
}

async function post(path, body) {
  let response;
  try {
    response = await fetchWithTimeout(path, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body || {}),
    }, ACTION_TIMEOUT_MS);
  } catch (e) {
    throw new ActionError(NO_ANSWER);
  }
  let data = null;
  try {
    data = await response.json();
  } catch (e) {
    data = null;
  }
  if (!response.ok) throw new ActionError(refusalOf(response, data));
  return data && typeof data === 'object' ? data : {};
}

// The message of a refused request: its error reply's, or the status.
function refusalOf(response, data) {
  return data && typeof data.error === 'string' && data.error !== ''
    ? data.error : `요청을 처리하지 못했습니다. (HTTP ${response.status})`;
}
