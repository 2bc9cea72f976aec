import { createServer } from 'node:http';

export interface WebhookReceiver {
  readonly url: string;
  /** Every post in the order it came, with the path it went to and its body as text. */
  readonly posts: { path: string; body: string }[];
  close(): Promise<void>;
}

/** Stands in for Discord: records what the service would have posted and answers 204. */
export async function startWebhookReceiver(): Promise<WebhookReceiver> {
  const posts: { path: string; body: string }[] = [];
  const server = createServer((req, res) => {
    let text = '';
    req.on('data', (chunk: Buffer) => (text += chunk.toString()));
    req.on('end', () => {
      posts.push({ path: req.url ?? '', body: text });
      res.writeHead(204);
      res.end();
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  return { url: `http://127.0.0.1:${port}`, posts, close: () => new Promise((resolve) => server.close(() => resolve())) };
}
