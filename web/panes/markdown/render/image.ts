// Images. One beside the document is read through the backend and shown from its bytes; any
// other address is used as it is. Loading waits until the image comes near the view.
import type { Image } from 'mdast';
import { readRelativeAsset } from '../../../shell/services';
import { isRelativeTarget } from '../links';
import { h } from './dom';
import type { Scope } from './scope';

export function imageView(node: Image, documentPath: string | null, scope: Scope): HTMLImageElement {
  const image = h('img', { class: 'tl-md-image', alt: node.alt ?? '', title: node.title ?? null, loading: 'lazy', decoding: 'async' });
  const url = node.url;
  scope.whenNear(image, () => {
    if (!documentPath || !isRelativeTarget(url)) {
      image.src = url;
      return;
    }
    void readRelativeAsset(documentPath, url).then((asset) => {
      // A view that went, or an image that was refused, keeps its address.
      if (!scope.alive) return;
      image.src = asset ? `data:${asset.mime};base64,${asset.base64}` : url;
    });
  });
  return image;
}
