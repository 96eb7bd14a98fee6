// Line drawings on a 24-unit grid, stroked in the current text colour.
export const iconShapes = {
  bag: 'M6 7h12l-1 13H7L6 7z M9 7a3 3 0 0 1 6 0',
  squares: 'M4 4h7v7H4z M13 4h7v7h-7z M4 13h7v7H4z M13 13h7v7h-7z',
  chart: 'M4 20h16 M7 16v-5 M12 16V6 M17 16V9',
  box: 'M4 8l8-4 8 4v8l-8 4-8-4z M4 8l8 4 8-4 M12 12v8',
  rising: 'M3 17l6-6 4 4 8-8 M15 7h6v6',
  falling: 'M3 7l6 6 4-4 8 8 M15 17h6v-6',
  document: 'M7 3h7l5 5v13H7z M14 3v5h5',
  page: 'M6 3h12v18H6z M9 8h6 M9 12h6 M9 16h4',
  sync: 'M20 12a8 8 0 1 1-2.3-5.7 M20 4v5h-5',
  warning: 'M12 4l9 16H3z M12 10v4 M12 17v.5',
  briefcase: 'M4 8h16v11H4z M9 8V5h6v3 M4 13h16',
  tag: 'M3 12V4h8l9 9-8 8z M7.5 7.5h.01',
  clock: 'M12 3a9 9 0 1 0 0 18a9 9 0 1 0 0-18z M12 7v5l3 2',
  exit: 'M15 4h4v16h-4 M10 8l-4 4 4 4 M6 12h10',
} as const

export type IconName = keyof typeof iconShapes
