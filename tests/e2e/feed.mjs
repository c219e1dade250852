// A release feed for the updater's tests: minisign keys and signatures made with Node's own
// Ed25519, and a feed on the loopback interface that serves a manifest and one package.
import { createHash, generateKeyPairSync, randomBytes, sign } from 'node:crypto';
import { createServer } from 'node:http';

// A minisign key pair, in the key file form the app takes (base64 of the .pub text).
export function minisignKey() {
  const { publicKey, privateKey } = generateKeyPairSync('ed25519');
  const keyId = randomBytes(8);
  const raw = Buffer.from(publicKey.export({ format: 'jwk' }).x, 'base64url');
  const pubText = `untrusted comment: minisign public key ${keyId.toString('hex').toUpperCase()}\n`
    + `${Buffer.concat([Buffer.from('Ed'), keyId, raw]).toString('base64')}\n`;
  return { privateKey, keyId, publicKeyB64: Buffer.from(pubText).toString('base64') };
}

// A prehashed ("ED") minisign signature of `data`, as base64 of the .minisig text.
export function minisign(key, data) {
  const digest = createHash('blake2b512').update(data).digest();
  const signature = sign(null, digest, key.privateKey);
  const trusted = `timestamp:${Math.floor(Date.now() / 1000)}\tfile:tessel`;
  const global = sign(null, Buffer.concat([signature, Buffer.from(trusted)]), key.privateKey);
  const text = 'untrusted comment: signature from the test key\n'
    + `${Buffer.concat([Buffer.from('ED'), key.keyId, signature]).toString('base64')}\n`
    + `trusted comment: ${trusted}\n${global.toString('base64')}\n`;
  return Buffer.from(text).toString('base64');
}

export function serveFeed(manifestFor) {
  return new Promise((resolve) => {
    const requests = [];
    const server = createServer((request, response) => {
      requests.push(request.url);
      const url = new URL(request.url, 'http://127.0.0.1');
      if (url.pathname === '/v1/apps/tessel/releases/latest.json') {
        response.writeHead(200, { 'Content-Type': 'application/json' });
        response.end(JSON.stringify(manifestFor(server.address().port, url)));
      } else if (url.pathname === '/packages/tessel') {
        response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': String(server.package.length) });
        response.end(server.package);
      } else {
        response.writeHead(404);
        response.end();
      }
    });
    server.requests = requests;
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}
