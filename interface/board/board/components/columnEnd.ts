// When a column asks for its next page: the visible bottom has passed 60 % of its height, or is
// within 800 px of its end.
export interface ScrollState {
  scrollTop: number;
  clientHeight: number;
  scrollHeight: number;
}

export function nearEnd(element: ScrollState): boolean {
  const bottom = element.scrollTop + element.clientHeight;
  return bottom >= element.scrollHeight * 0.6 || element.scrollHeight - bottom <= 800;
}
