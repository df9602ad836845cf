// The figures as the table `make bench` prints and the README shows.

const number = (value, unit, digits) => (value == null ? '—' : `${value.toFixed(digits)} ${unit}`);

/** A count of rounds, "k of n"; its goal, when it has one, is every round. */
function countRow(row) {
  const { k, n } = row.count;
  const met = row.goal?.everyRound ? k === n : null;
  return {
    figure: row.figure,
    halvicor: `${k} of ${n}`,
    floor: '—',
    ratio: '—',
    goal: row.goal?.everyRound ? `${n} of ${n}` : '—',
    met: met == null ? '—' : met ? 'yes' : 'no',
    raw: { ...row, met },
  };
}

/**
 * rows: { figure, value, floor, unit, digits, goal: { ratio } | { atMost } | null, floorNote }
 * or { figure, count: { k, n }, goal: { everyRound } | null }.
 * Ratio is value / floor; a row meets its goal when its ratio (or its value,
 * or its count) is within it.
 */
export function tableRows(rows) {
  return rows.map((row) => {
    if (row.count) return countRow(row);
    const ratio = row.value != null && row.floor ? row.value / row.floor : null;
    let goal = '—';
    let met = null;
    if (row.goal?.ratio != null) {
      goal = `≤ ${row.goal.ratio}×`;
      met = ratio != null && ratio <= row.goal.ratio;
    } else if (row.goal?.atMost != null) {
      goal = `≤ ${row.goal.atMost} ${row.unit}`;
      met = row.value != null && row.value <= row.goal.atMost;
    }
    return {
      figure: row.figure,
      halvicor: number(row.value, row.unit, row.digits ?? 1),
      floor: row.floor != null ? number(row.floor, row.unit, row.digits ?? 1) : row.floorNote ?? '—',
      ratio: ratio == null ? '—' : `${ratio.toFixed(2)}×`,
      goal,
      met: met == null ? '—' : met ? 'yes' : 'no',
      raw: { ...row, ratio, met },
    };
  });
}

export function markdownTable(rows) {
  const header = ['figure', 'Halvicor', 'floor', 'ratio', 'goal', 'met'];
  const lines = [`| ${header.join(' | ')} |`, `|${header.map(() => '---').join('|')}|`];
  for (const r of rows) lines.push(`| ${[r.figure, r.halvicor, r.floor, r.ratio, r.goal, r.met].join(' | ')} |`);
  return lines.join('\n');
}
