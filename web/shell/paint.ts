// Waiting for the browser to paint before going on.

/** Runs `callback` two animation frames from now, once the browser has painted; answers a cancel function. */
export function afterTwoFrames(callback: () => void): () => void {
  let second = 0;
  const first = requestAnimationFrame(() => {
    second = requestAnimationFrame(callback);
  });
  return () => {
    cancelAnimationFrame(first);
    if (second) cancelAnimationFrame(second);
  };
}
