// A static server on the loopback only, on a port the system picks; the
// browser tests load the page from it.
import { spawn } from 'node:child_process';

export async function serve(root) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', root],
                       { stdio: ['ignore', 'pipe', 'pipe'] });
  let text = '';
  for await (const chunk of server.stdout) {
    text += chunk;
    const m = text.match(/port (\d+) /);
    if (m) return { server, port: Number(m[1]) };
  }
  throw new Error(`http.server did not start: ${text}`);
}
