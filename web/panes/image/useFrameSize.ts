// The size of the frame the picture is shown in, kept as the window and the
// sidebar resize it.
import { useLayoutEffect, useState, type RefObject } from 'react';
import type { Size } from './geometry';

const NO_SIZE: Size = Object.freeze({ width: 0, height: 0 });

export function useFrameSize(ref: RefObject<HTMLElement | null>): Size {
  const [size, setSize] = useState<Size>(NO_SIZE);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const measure = () =>
      setSize((before) =>
        before.width === element.clientWidth && before.height === element.clientHeight ? before : { width: element.clientWidth, height: element.clientHeight },
      );
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref]);
  return size;
}
