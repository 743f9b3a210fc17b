// What the page remembers between polls.

const page = {
  state: null,        // last snapshot
  online: false,      // last poll answered
  stopped: false,     // the collector was told to exit
  failures: 0,
  lastAnswer: null,   // time of the last answered poll
  polling: false,
  pollAgain: false,
  pollTimer: 0,
  waiters: [],        // callers of freshState()
  inFlight: new Set(),
  lastPhase: null,
  wasBusy: false,
  firstState: true,
  ownStart: null,     // a run this page just started: {nickname, reveal}
  run: null,          // the current or last run: {origin, nickname, reveal}
  // The collector's account of that run (run_outcomes.js).
  outcomes: { run: 0, kind: null, origin: null, current: null, outcomes: [] },
  justEnded: false,   // the snapshot just shown ended a run
  stopRequested: false,
  handOverSeen: false, // the extension handed a list over in this session
  guideState: null,
  listing: null,
  ticket: null,       // {token, expiresAt, folder}
  ticketTimer: 0,
};
