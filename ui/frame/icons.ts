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
  search: 'M11 4a7 7 0 1 0 0 14a7 7 0 1 0 0-14z M16 16l5 5',
  barcode: 'M4 5v14 M7 5v14 M10 5v14 M14 5v14 M16 5v14 M20 5v14',
  person: 'M12 4a4 4 0 1 0 0 8a4 4 0 1 0 0-8z M4 21a8 8 0 0 1 16 0',
  plus: 'M12 5v14 M5 12h14',
  cart: 'M3 4h3l2 11h11l2-8H7 M9 20h.01 M18 20h.01',
  bin: 'M4 7h16 M9 7V4h6v3 M6 7l1 13h10l1-13 M10 11v6 M14 11v6',
  percent: 'M19 5L5 19 M7 5a2 2 0 1 0 0 4a2 2 0 1 0 0-4z M17 15a2 2 0 1 0 0 4a2 2 0 1 0 0-4z',
  lorry:
    'M3 6h11v10H3z M14 10h4l3 3v3h-7 M7 19a2 2 0 1 0 0-4a2 2 0 1 0 0 4z M17 19a2 2 0 1 0 0-4a2 2 0 1 0 0 4z',
  card: 'M3 6h18v12H3z M3 10h18 M7 15h4',
  currency: 'M7 5h10 M7 9h10 M7 5c6 0 6 8 0 8l8 7',
  chevronLeft: 'M15 5l-7 7 7 7',
} as const

export type IconName = keyof typeof iconShapes
