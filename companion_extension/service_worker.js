// While a Bridge tab is open, asks the collector every few seconds whether a
// discovery or a scan waits for a hand-over (less often while the collector
// does not answer). When one waits, it gathers the lists of the open Bridge
// tabs and posts one list per account with the token exactly as read. The
// state it keeps for the popup and the badge lives in extension storage:
// "collector" (session) and "lastHandOver" (local); "identity" (local) is the
// account the user entered in the popup.
importScripts(
  'config.js', 'lib/texts.js', 'lib/text_rules.js', 'lib/match_links.js', 'lib/identity.js',
  'lib/hand_over.js', 'lib/collector_client.js',
);

const BRIDGE_TABS = `https://${BRIDGE_HOST}/*`;
const CHECK_MS = 3000;
// Below the 30 seconds after which an idle service worker is stopped, so the
// polling survives its own back-off.
const LONGEST_WAIT_MS = 20000;

let polling = false;
let failures = 0;
let checking = null;
// The wait being served: its token and the IDs already handed over per account.
let round = { nonce: null, sent: new Map(), started: 0 };

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

async function bridgeTabsOpen() {
  return (await chrome.tabs.query({ url: BRIDGE_TABS })).length > 0;
}

async function pollWhileBridgeOpen() {
  if (polling) return;
  polling = true;
  try {
    while (await bridgeTabsOpen()) {
      await check();
      await sleep(failures ? Math.min(CHECK_MS * 2 ** failures, LONGEST_WAIT_MS) : CHECK_MS);
    }
  } finally {
    polling = false;
  }
}

// One status check (and hand-over) at a time; callers share the one running.
function check() {
  if (!checking) checking = checkNow().finally(() => { checking = null; });
  return checking;
}

async function checkNow() {
  const status = await CollectorClient.readStatus(COLLECTOR_ORIGIN);
  failures = status.running ? 0 : failures + 1;
  const collector = { running: status.running, version: status.version || '', waiting: Boolean(status.nonce) };
  await chrome.storage.session.set({ collector });
  if (status.nonce) await handOver(status.nonce);
  await showBadge();
  return collector;
}

async function gatherLists() {
  const { identity } = await chrome.storage.local.get('identity');
  const lists = [];
  for (const tab of await chrome.tabs.query({ url: BRIDGE_TABS })) {
    let page;
    try {
      page = await chrome.tabs.sendMessage(tab.id, { type: 'gather' });
    } catch {
      continue; // a tab opened before the extension was loaded has no content script
    }
    if (!page || !Array.isArray(page.ids)) continue;
    const collector = await Identity.collectorProfile(page.profile || identity);
    lists.push({ ids: page.ids, collector, rankItems: page.rankItems || [] });
  }
  return lists;
}

async function handOver(nonce) {
  if (round.nonce !== nonce) round = { nonce, sent: new Map(), started: Date.now() };
  for (const account of HandOver.groupAccounts(await gatherLists())) {
    const sent = round.sent.get(account.key) || [];
    if (account.ids.every((id) => sent.includes(id))) continue;
    let result = await CollectorClient.postMatches(COLLECTOR_ORIGIN, nonce, HandOver.body(account));
    let ranksDropped = false;
    if (result.outcome === 'invalid' && account.rankItems.length) {
      // A rank item the collector refuses should not cost the match list.
      const retry = await CollectorClient.postMatches(COLLECTOR_ORIGIN, nonce, HandOver.body(account, false));
      if (retry.outcome !== 'invalid') [result, ranksDropped] = [retry, true];
    }
    if (result.outcome === 'unreachable') return; // gone: the next check shows it, the list is tried again
    round.sent.set(account.key, [...new Set([...sent, ...account.ids])]);
    await recordResult(account, result, ranksDropped);
  }
}

// The results of the latest wait served, one line per account.
async function recordResult(account, result, ranksDropped) {
  const { lastHandOver } = await chrome.storage.local.get('lastHandOver');
  const current = lastHandOver && lastHandOver.started === round.started ? lastHandOver : { started: round.started, results: [] };
  const line = {
    key: account.key,
    nickname: account.collector ? account.collector.nickname : null,
    provider: account.collector ? account.collector.provider : null,
    count: account.ids.length,
    ranks: ranksDropped ? 0 : account.rankItems.length,
    outcome: result.outcome,
    message: ranksDropped ? Texts.ranksDropped : result.message,
    at: Date.now(),
  };
  const results = current.results.filter((other) => other.key !== account.key).concat(line);
  await chrome.storage.local.set({ lastHandOver: { started: round.started, at: line.at, results } });
}

async function showBadge() {
  const { collector } = await chrome.storage.session.get('collector');
  const { lastHandOver } = await chrome.storage.local.get('lastHandOver');
  const outcomes = lastHandOver ? lastHandOver.results.map((line) => line.outcome) : [];
  let badge = { text: '', color: '#2563eb', title: Texts.badge.idle };
  if (!collector || !collector.running) {
    badge = { text: 'OFF', color: '#6b7280', title: Texts.badge.stopped };
  } else if (collector.waiting && !(lastHandOver && lastHandOver.started === round.started)) {
    badge = { text: '…', color: '#2563eb', title: Texts.badge.waiting };
  } else if (outcomes.includes('accepted')) {
    badge = { text: 'OK', color: '#15803d', title: Texts.badge.accepted };
  } else if (outcomes.length) {
    badge = { text: '!', color: '#b91c1c', title: Texts.badge.refused };
  }
  await chrome.action.setBadgeBackgroundColor({ color: badge.color });
  await chrome.action.setBadgeText({ text: badge.text });
  await chrome.action.setTitle({ title: badge.title });
}

// A scan needs a Bridge tab whose content script answers: tabs opened
// before the extension was loaded run none until they are reloaded.
// "ready", "reload" (tabs, none answering) or "noTab".
async function bridgeTabsReady() {
  const tabs = await chrome.tabs.query({ url: BRIDGE_TABS });
  for (const tab of tabs) {
    try {
      await chrome.tabs.sendMessage(tab.id, { type: 'ping' });
      return 'ready';
    } catch {
      // no content script in this tab
    }
  }
  return tabs.length > 0 ? 'reload' : 'noTab';
}

// Without a Bridge tab to hand lists over, a scan would only hold the
// collector for its whole window: none is started then.
async function startScan() {
  const tabs = await bridgeTabsReady();
  if (tabs !== 'ready') return { outcome: tabs, message: '' };
  const result = await CollectorClient.startScan(COLLECTOR_ORIGIN);
  await check(); // hands the open tabs' lists over at once, or shows why not
  return result;
}

// Commands come from the extension's own pages; Bridge tabs only announce
// themselves.
function fromExtensionPage(sender) {
  return sender.id === chrome.runtime.id && typeof sender.url === 'string'
    && sender.url.startsWith(chrome.runtime.getURL(''));
}

chrome.runtime.onMessage.addListener((message, sender, reply) => {
  if (sender.id !== chrome.runtime.id || !message) return false;
  pollWhileBridgeOpen();
  if (message.type === 'bridge-page') {
    reply({});
    return false;
  }
  if (!fromExtensionPage(sender)) return false;
  const commands = { refresh: check, scan: startScan };
  const command = commands[message.type];
  if (!command) return false;
  command().then(reply);
  return true;
});

// Whatever woke the worker, the polling resumes while a Bridge tab is open.
chrome.runtime.onStartup.addListener(pollWhileBridgeOpen);
chrome.runtime.onInstalled.addListener(pollWhileBridgeOpen);
pollWhileBridgeOpen();
