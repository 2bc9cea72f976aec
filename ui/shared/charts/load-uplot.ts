import uPlot from 'uplot';
import 'uplot/dist/uPlot.min.css';

/** uPlot with its style sheet; imported dynamically so that it is fetched only where a chart is drawn. */
export default uPlot;
