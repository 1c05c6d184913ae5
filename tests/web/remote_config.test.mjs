// Remote configuration over the page's fetch: the page is pointed at a configuration server on its own
// origin (?remote-config=), which signs the game in and answers its fetches as the test plans; the
// trail shows which answers took effect and which were refused.
import fs from 'node:fs';
import path from 'node:path';
import { pageTrail } from './game.test.mjs';

const MAX_PAYLOAD = 1024 * 1024;

// The service under /rc/NAME/: POST auth/anonymous gives "token-NAME"; GET config with that bearer token
// gets the plan's next answer ({status, body}; the last one repeats). Every request is recorded.
export function configService() {
  const plans = new Map();
  const handler = (req, res, url) => {
    const [, name, ...rest] = url.pathname.slice(1).split('/');
    const plan = plans.get(name);
    const call = rest.join('/');
    let body = '';
    req.on('data', (c) => { body += c; });
    req.on('end', () => {
      if (!plan) return res.writeHead(404).end();
      plan.requests.push({ method: req.method, call, auth: req.headers.authorization || '', body,
                           query: Object.fromEntries(url.searchParams) });
      const send = (status, text) =>
        res.writeHead(status, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(text) })
          .end(text);
      if (call === 'auth/anonymous' && req.method === 'POST') return send(200, JSON.stringify({ idToken: `token-${name}` }));
      if (call === 'config' && req.method === 'GET') {
        if (req.headers.authorization !== `Bearer token-${name}`) return send(401, '{}');
        const answer = plan.answers[Math.min(plan.served++, plan.answers.length - 1)];
        return send(answer.status, answer.body);
      }
      send(404, '{}');
    });
  };
  return {
    mount: { prefix: '/rc/', handler },
    plan(name, answers) {
      const p = { answers, served: 0, requests: [] };
      plans.set(name, p);
      return p;
    },
  };
}

// Values that would take effect if a refused answer were read.
const tempting = JSON.stringify({ RateUsTimer: 5, InGameAd: true });

async function runWith(ctx, browser, service, name, answer, script) {
  if (!fs.existsSync(path.join(ctx.webDir, 'freeride.js'))) throw new Error(`${ctx.webDir} has no freeride.js`);
  const plan = service.plan(name, [answer]);
  const got = await pageTrail(ctx, browser, `fixtures/scripts/${script}`, { remoteConfig: `rc/${name}`, timeout: 60000 });
  await got.page.closeAll();
  const problems = [];
  if (got.status !== 0) problems.push(`exit ${got.status}; the page's errors:\n  ${got.errors.slice(-10).join('\n  ')}`);
  // The game signed in, then fetched with the session's token.
  const calls = plan.requests.map((r) => `${r.method} ${r.call}`);
  if (calls[0] !== 'POST auth/anonymous' || !calls.includes('GET config')) problems.push(`the server saw ${JSON.stringify(calls)}`);
  if (plan.requests.some((r) => r.call === 'config' && r.auth !== `Bearer token-${name}`)) {
    problems.push('a fetch went without the session token');
  }
  return { lines: got.lines, problems };
}

function report(problems, lines) {
  if (problems.length) throw new Error(`${problems.join('\n')}\n  the trail's last lines: ${JSON.stringify(lines.slice(-10))}`);
}

export function remoteConfigTests(ctx, service) {
  const refused = [
    { name: 'error', answer: { status: 500, body: tempting }, why: 'HTTP 500' },
    { name: 'oversized', answer: { status: 200, body: JSON.stringify({ RateUsTimer: 5, InGameAd: true, Pad: 'x'.repeat(MAX_PAYLOAD) }) },
      why: 'larger than 1 MiB' },
  ];
  return [
    {
      name: 'remote config: the page applies the values its configuration server answers',
      parallel: true,
      async run({ browser }) {
        const { lines, problems } = await runWith(ctx, browser, service, 'applied',
          { status: 200, body: JSON.stringify({ RateUsTimer: 77, InGameAd: false }) }, 'remote_config_applied.frs');
        report(problems, lines);
      },
    },
    ...refused.map(({ name, answer, why }) => ({
      name: `remote config: an answer refused (${why}) keeps the defaults`,
      parallel: true,
      async run({ browser }) {
        const { lines, problems } = await runWith(ctx, browser, service, name, answer, 'remote_config_refused.frs');
        if (!lines.some((l) => /Remote config fetch failed/.test(l) && l.includes(why))) {
          problems.push(`no trail line that the fetch failed with ${why}`);
        }
        report(problems, lines);
      },
    })),
  ];
}
