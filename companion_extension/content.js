// Runs in every Bridge page: tells the service worker that a Bridge tab is
// open, answers its ping (this tab runs the script), and answers its request
// for the page's list with the match IDs of the page's links and what the
// page shows of the profile and rank data.
(() => {
  const DATA_BLOCKS = 'script[type="application/json"], script[type="application/ld+json"]';

  function dataBlocks() {
    const values = [];
    for (const block of document.querySelectorAll(DATA_BLOCKS)) {
      try {
        values.push(JSON.parse(block.textContent));
      } catch {
        // not JSON: nothing to read there
      }
    }
    return values;
  }

  function gather() {
    const links = Array.from(document.querySelectorAll('a[href], area[href]'), (link) => link.href);
    const ids = MatchLinks.gatherMatchIds(links, BRIDGE_HOST);
    const values = dataBlocks();
    return { ids, profile: PageData.readProfile(values), rankItems: PageData.readRankItems(values, ids) };
  }

  chrome.runtime.onMessage.addListener((message, sender, reply) => {
    if (sender.id !== chrome.runtime.id || !message) return false;
    if (message.type === 'gather') reply(gather());
    else if (message.type === 'ping') reply({}); // the service worker asks whether this tab runs the script
    return false;
  });
  chrome.runtime.sendMessage({ type: 'bridge-page' }).catch(() => {});
})();
