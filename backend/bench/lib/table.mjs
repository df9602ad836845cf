// The figures as the table `make bench` prints and the README shows.

const number = (value, unit, digits) => (value == null ? '—' : `${value.toFixed(digits)} ${unit}`);

/**
 * rows: { figure, value, floor, unit, digits, goal: { ratio } | { at most } | null, floorNote }
 * Ratio is value / floor; a row meets its goal when its ratio (or its value)
 * is within it.
 */
export function tableRows(rows) {
  return rows.map((row) => {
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
